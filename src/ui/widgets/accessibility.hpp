#pragma once

namespace widgets {

// Teaches assistive technology what our painted widgets are: links as links, and buttons that
// report their disabled or loading state as unavailable. Idempotent.
void install_accessibility();

}  // namespace widgets
