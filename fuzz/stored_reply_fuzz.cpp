// The answer to a stored article (Currentarticle as a server's bytes made it): header values
// hold no line end, nothing is read past the separator, every quoted line starts with ">" and
// fits the quoting width, and the quoted text is the body's text again. Knit and the kept archive
// read the body where the answer does.
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/ArchivedArticle.h"
#include "compose/Reply.h"
#include "fuzz/support/FuzzCheck.h"
#include "binaries/Knit.h"
#include "reader/StoredArticle.h"

namespace {

void CheckValue(const std::string& value) { FUZZ_CHECK(value.find('\n') == std::string::npos); }

// The quoted lines without their ">" and joined again: what the body's stored lines held.
std::string Unquoted(const std::string& quoted) {
  std::string text;
  size_t pos = 0;
  while (pos < quoted.size()) {
    const size_t lf = quoted.find('\n', pos);
    FUZZ_CHECK(lf != std::string::npos);
    FUZZ_CHECK(quoted[pos] == '>');
    text.append(quoted, pos + 1, lf - pos - 1);
    pos = lf + 1;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view article(reinterpret_cast<const char*>(data), size);
  const ReplyValues v = ReadReplyValues(article);
  for (const std::string* value : {&v.from, &v.newsgroups, &v.subject, &v.date, &v.messageID,
                                   &v.references, &v.followupTo, &v.replyTo}) {
    CheckValue(*value);
  }
  const std::string_view headers = StoredHeaders(article);
  const std::string_view body = StoredBody(article);
  FUZZ_CHECK(headers.size() + body.size() <= article.size());
  std::string_view splitHeaders, lines;
  if (SplitStoredBodyLines(article, &splitHeaders, &lines)) {
    FUZZ_CHECK(headers == splitHeaders && body == lines);
    const ArchivedArticle kept = SplitArchivedArticle(article, false);
    FUZZ_CHECK(kept.headerText == splitHeaders && kept.body == lines);
    const std::string_view slice = KnitSlice(article);
    FUZZ_CHECK(slice.data() >= lines.data() &&
               slice.data() + slice.size() <= lines.data() + lines.size());
  }

  const std::string news = QuoteForNews(body);
  const std::string mail = QuoteForMail(body);
  // Broken lines join back into the mail form's lines.
  FUZZ_CHECK(Unquoted(news) == Unquoted(mail));
  for (size_t pos = 0; pos < news.size();) {
    const size_t lf = news.find('\n', pos);
    FUZZ_CHECK(lf - pos <= 79);
    pos = lf + 1;
  }
  const std::string attribution = Attribution(v.date, v.from, false);
  FUZZ_CHECK(attribution.size() >= 11);
  const std::string subject = ReplySubject(v.subject);
  FUZZ_CHECK(subject.compare(0, 4, "Re: ") == 0 || subject.compare(0, 3, "Re:") == 0);
  return 0;
}
