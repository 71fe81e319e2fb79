// Fonts: the plain, bold and fixed-width system fonts at a size. The display back end maps the
// families onto real fonts; widths here are estimates good enough for layout.
#pragma once

#include <string_view>

enum class FontFamily { kPlain, kBold, kFixed };

struct font_height {
  float ascent = 0;
  float descent = 0;
  float leading = 0;
};

class BFont {
 public:
  BFont() = default;
  explicit BFont(FontFamily family, float size = 12) : family_(family), size_(size) {}
  BFont(const BFont* other) : BFont(*other) {}

  void SetSize(float size) { size_ = size; }
  float Size() const { return size_; }
  FontFamily Family() const { return family_; }
  void SetFamily(FontFamily family) { family_ = family; }
  bool IsFixed() const { return family_ == FontFamily::kFixed; }

  float StringWidth(std::string_view text) const;
  void GetHeight(font_height* height) const;

  bool operator==(const BFont&) const = default;

 private:
  FontFamily family_ = FontFamily::kPlain;
  float size_ = 12;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
