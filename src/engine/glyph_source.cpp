#include "engine/random.h"
#include "engine/saver_thread.h"

namespace drellow {

void TSaverThread::BuildCharset() {
  Charset.clear();
  auto appendRange = [this](int first, int last) {
    for (int code = first; code <= last; ++code) Charset += static_cast<char>(code);
  };
  if (TextA1) appendRange('0', '9');
  if (TextA2) appendRange('A', 'Z');
  if (TextA3) appendRange('a', 'z');
  if (TextA4) appendRange(0x01, 0x1F);
  if (TextA5) appendRange(0x21, 0x5F);
  if (TextA6) appendRange(0x80, 0xFF);
  // Only while a font can draw them: otherwise they are left out rather than shown as boxes.
  if (Katakana && !KatakanaFont.empty()) appendRange(FirstKatakanaLetter, LastKatakanaLetter);
}

std::uint8_t TSaverThread::PickGlyph() {
  if (TextA7 && Random(3000) == 0) CustomActive = Random(9) < CustomOften;
  if (CustomActive && !CustomText.empty()) {
    if (Random(81) < CustomSubtle * CustomSubtle) {
      return static_cast<std::uint8_t>(CustomText[static_cast<std::size_t>(
          Random(static_cast<int>(CustomText.size())))]);
    }
  }
  if (!Charset.empty()) {
    return static_cast<std::uint8_t>(
        Charset[static_cast<std::size_t>(Random(static_cast<int>(Charset.size())))]);
  }
  return '0';
}

}  // namespace drellow
