#pragma once

namespace vt {

// The Windows font names the windows ask for ("宋体", "SimSun", "新宋体", "Microsoft YaHei", …)
// resolve to the Noto CJK fonts, so that Chinese renders on a machine without those fonts.
void installFontSubstitutions();

} // namespace vt
