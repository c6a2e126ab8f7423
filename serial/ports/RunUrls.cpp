/*
 * Both methods hold the mutex around the map, and Give uses emplace, so a number already given
 * keeps its first URL.
 */
#include "serial/ports/RunUrls.h"

namespace pelmora {

std::optional<std::string> RunUrls::Url(int n) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_urls.find(n);
    return found == m_urls.end() ? std::nullopt : std::optional<std::string>(found->second);
}

bool RunUrls::Give(int n, const std::string &url) {
    const std::lock_guard lock(m_mutex);
    return m_urls.emplace(n, url).second;
}

} // namespace pelmora
