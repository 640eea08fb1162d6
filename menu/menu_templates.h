// The line templates of the directory menu display file, written as they
// appear on a caller's screen. The box characters and the middle dot stand
// for their code page 437 bytes (text/code_page.h); MenuTemplate() gives the
// bytes themselves.
#ifndef LISTPAGE_MENU_MENU_TEMPLATES_H_
#define LISTPAGE_MENU_MENU_TEMPLATES_H_

#include <string_view>

#include "text/text.h"

namespace menu_template {

// clang-format off
constexpr std::string_view TitleBarLine    = "@CLS@@X71█@X7B@BOARDNAME:76C@@POS:79@@X71█@X07@POFF@";
constexpr std::string_view ColourResetLine = "@X07";
constexpr std::string_view OuterBoxTop     = "@X7F┌─────────────────────────────────────────────────────────────────────────────@X70┐@X07";
constexpr std::string_view ColumnBoxTop    = "@X7F│ @X70┌───@X7F┐@X70┌────────────────────────────────────@X7F┐@X70┌───────────@X7F┐@X70┌─────────────────@X7F┐ @X70│@X07";
constexpr std::string_view ColumnHeadings  = "@X7F│ @X70│@X71###@X7F│@X70│       @X71Directory Descriptions       @X7F│@X70│ @X71Num Files @X7F│@X70│ @X71Number of Bytes @X7F│ @X70│@X07";
constexpr std::string_view ColumnBoxBottom = "@X7F│ @X70└@X7F───┘@X70└@X7F────────────────────────────────────┘@X70└@X7F───────────┘@X70└@X7F─────────────────┘ @X70│@X07";
constexpr std::string_view RowStart        = "@X7F│ @X70│@X7F@POS:4@";
constexpr std::string_view CellJoin        = "@X70│@X7F";
constexpr std::string_view RowEnd          = "│ @POS:79@@X70│@X07";
constexpr std::string_view TotalsBoxTop    = "@X7F│ @X70┌─────────────────────────────────────────────────────────────────────────@X7F┐ @X70│@X07";
constexpr std::string_view TotalsStart     = "@X7F│ @X70│ @X7ECurrent Conference Directory Totals       @X71[@X7E";
constexpr std::string_view TotalsMiddle    = "@X71]  [@X7E";
constexpr std::string_view TotalsEnd       = "@X71]@X7F│ @X70│@X07";
constexpr std::string_view TotalsBoxBottom = "@X7F│ @X70└@X7F─────────────────────────────────────────────────────────────────────────┘ @X70│@X07";
constexpr std::string_view OuterBoxBottom  = "@X7F└@X70─────────────────────────────────────────────────────────────────────────────┘@X07";
constexpr std::string_view MorePageBreak   = "\x1b[24;1H@MORE@\x1b[7;1H";
constexpr std::string_view BlankRow        = "@X7F│ @X70│@X7F@POS:4@   │@X70│@X7F                                    │@X70│@X7F           │@X70│@X7F                 │ @POS:79@@X70│@X07";
constexpr std::string_view PageRestart     = "\x1b[7;1H";
constexpr std::string_view MenuEnd         = "\x1b[23;1H@PON@";
constexpr std::string_view FillerRow       = "@X7F│ @X70│@X78@POS:4@···@X7F│@X70│@X78····································@X7F│@X70│·@X78··········@X7F│@X70│·@X78················@X7F│ @POS:79@@X70│@X07";
// clang-format on

}  // namespace menu_template

// The code page 437 bytes of a template: each character that a code page 437
// byte shows as becomes that byte (the box characters, the middle dot); ASCII
// and any other byte stay as they are.
Text MenuTemplate(std::string_view shown);

#endif  // LISTPAGE_MENU_MENU_TEMPLATES_H_
