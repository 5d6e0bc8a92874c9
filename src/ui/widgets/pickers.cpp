/*
 * Repairs path bytes before the QString conversion; this is lossy, so different paths may give
 * equal text.
 */
#include "ui/widgets/pickers.hpp"

#include "base/utf8_lossy.hpp"
#include "ui/widgets/qstring.hpp"

namespace widgets {

QString path_text(std::string_view bytes) { return qs(text::utf8_lossy(bytes)); }

}  // namespace widgets
