#pragma once

#include <cstdint>
#include <vector>

namespace pelmora {

struct DialogTemplate;

// The dialog template of res/ as the DLGTEMPLATEEX that DialogBoxIndirectParam and
// CreateDialogIndirectParam take: the dialog's styles and font, and each control with its
// window class and styles, in template order. The result is DWORD-aligned memory.
std::vector<std::uint32_t> BuildDialogTemplateEx(const DialogTemplate &dialogTemplate);

} // namespace pelmora
