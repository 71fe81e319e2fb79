// Articles the program posts take their Message-ID from the second they are posted in and the
// From line, so two posted within one second by tests running in different processes may share
// one, which the server refuses the second time. A test that posts through the program holds a
// turn for as long as it runs: turns are taken one at a time across processes (a lock file), and
// each begins in a later second than the one the last turn ended in.
#pragma once

class PostingTurn {
 public:
  // Waits for the turn, at most a few minutes (the turn is then taken regardless, and the test
  // may see a refusal it can report).
  PostingTurn();
  ~PostingTurn();
  PostingTurn(const PostingTurn&) = delete;
  PostingTurn& operator=(const PostingTurn&) = delete;

 private:
  int fd_ = -1;
};
