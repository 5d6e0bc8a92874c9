#pragma once

namespace widgets {

// Teaches assistive technology what our painted widgets are: links as links, buttons that
// report their disabled or loading state as unavailable, and click boxes made buttons as
// buttons. Idempotent.
void install_accessibility();

}  // namespace widgets
