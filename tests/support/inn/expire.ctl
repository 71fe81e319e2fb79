# Orvik test set-up: articles of the test groups never expire while tests run.
# Installed as /etc/news/expire.ctl by tests/support/inn/inn-start.sh.
/remember/:11
*:A:never:never:never
