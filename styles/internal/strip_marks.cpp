#include "styles/internal/strip_marks.hpp"

#include "styles/internal/classes.hpp"

namespace styles::internal {

void MarkStripper::Append(std::string& out, std::string_view piece) {
  for (std::size_t pos = 0; pos < piece.size();) {
    const Unit unit = Read(piece, pos);
    const std::string_view bytes = piece.substr(pos, unit.width);
    pos += unit.width;
    const char32_t cp = unit.codePoint;
    if (holdingI_) {
      // Looking for a dot above as Before_Dot does: past marks of classes
      // other than 0 and 230 only.
      if (cp == 0x0307) {
        utf8::Append(out, 0x0130);
        holdingI_ = false;
        continue;
      }
      // With I, U+0323, U+0307, the middle mark is dropped here and the next turn writes U+0130.
      if (unicode::IsCombiningOther(cp) && unicode::IsNonspacingMark(cp)) continue;  // dropped
      out.push_back('I');
      holdingI_ = false;
    }
    // Marks leave afterLetter_ unchanged, so a kept one does not end the run.
    if (unit.cls == Class::kMark) {
      if (!(afterLetter_ && unicode::IsNonspacingMark(cp))) out.append(bytes);
      continue;
    }
    if (turkic_ && cp == U'I') {
      holdingI_ = true;
      afterLetter_ = true;
      continue;
    }
    const char32_t base = turkic_ && cp == 0x0130 ? cp : unicode::StripBaseOf(cp);
    if (base != cp) {
      utf8::Append(out, base);
    } else {
      out.append(bytes);
    }
    // Tests the base, so letters without a decomposition lose following marks too.
    afterLetter_ = unicode::IsLatinGreekCyrillicLetter(base);
  }
}

void MarkStripper::Finish(std::string& out) {
  if (holdingI_) out.push_back('I');
  holdingI_ = false;
  afterLetter_ = false;
}

}  // namespace styles::internal
