// The reader's views of an article: the headers shown at a glance, and the pages of a body.
#include "reader/ArticleView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/interface/Font.h"
#include "platform/interface/TextView.h"

namespace {

TEST(ArticleViewTest, AtAGlanceOnlyFromSubjectDateAndNewsgroupsAreShown) {
  struct Case {
    const char* name;
    std::string header;
    std::string glance;
  };
  const std::vector<Case> cases = {
      {"the four in the article's order",
       "Path: a!b \nFrom: Ann <ann@x> \nNewsgroups: local.a \nSubject: Hi \nDate: Mon \n"
       "Message-ID: <1@x> \nReferences: <0@x> \n",
       "From: Ann <ann@x> \nNewsgroups: local.a \nSubject: Hi \nDate: Mon \n"},
      {"names in any case", "SUBJECT: loud \nfrom: quiet \nX-From: no \n",
       "SUBJECT: loud \nfrom: quiet \n"},
      {"a folded header keeps its continuation lines",
       "Subject: Re: Reading \n test, folded \nReferences: <a@x> \n\t<b@x> \nDate: Tue \n",
       "Subject: Re: Reading \n test, folded \nDate: Tue \n"},
      {"names that only begin like one", "Fromage: no \nDated: no \nDate : no \n", ""},
      {"a last line without LF", "From: end", "From: end"},
      {"none", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GlanceHeaders(c.header), c.glance);
  }
}

// The caret's line: where the view scrolls to.
int32_t CaretLine(const BTextView& view) {
  int32_t start = 0, finish = 0;
  view.GetSelection(&start, &finish);
  return view.LineAt(start);
}

TEST(ArticleViewTest, BodyPagesTurnByTheLinesTheViewHoldsKeepingOneLine) {
  BFont fixed(be_fixed_font);
  fixed.SetSize(12);
  const rgb_color black = {0, 0, 0, 255};
  font_height height;
  fixed.GetHeight(&height);
  const float line = height.ascent + height.descent + height.leading;
  // Ten lines high.
  BTextView view(BRect(0, 0, 200, 10 * line + line / 2), "Body", BRect(0, 0, 200, 0), &fixed,
                 &black, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
  std::string text;
  for (int i = 0; i < 25; ++i) text += "line " + std::to_string(i) + "\n";
  view.SetText(text.c_str());
  view.MakeEditable(false);

  BodyPages pages;
  pages.Reset(&view);
  EXPECT_FALSE(pages.Up(&view));
  struct Turn {
    bool down;
    bool turned;
    int32_t caretLine;
  };
  // Pages begin at lines 0, 9 and 18; the caret goes to a page's last line going down and to its
  // first going back.
  const std::vector<Turn> turns = {{true, true, 18}, {true, true, 24}, {true, false, 24},
                                   {false, true, 9}, {false, true, 0}, {false, false, 0},
                                   {true, true, 18}};
  for (size_t i = 0; i < turns.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(turns[i].down ? pages.Down(&view) : pages.Up(&view), turns[i].turned);
    EXPECT_EQ(CaretLine(view), turns[i].caretLine);
  }
  // A new text starts at its first page; one that fits turns no page.
  view.SetText("short\nbody\n");
  pages.Reset(&view);
  EXPECT_EQ(CaretLine(view), 0);
  EXPECT_FALSE(pages.Down(&view));
}

}  // namespace
