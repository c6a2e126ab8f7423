#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pelmora {

// Network ports named by their URL alone during one run (a command line), by the number each was
// given. The run owns it and hands it to every port map it makes, so that a number stays the
// URL's for the rest of the run, in every map of it.
class RunUrls {
public:
    // The URL given number n, if any.
    std::optional<std::string> Url(int n) const;
    // Gives n to the URL; false when n is already given.
    bool Give(int n, const std::string &url);

private:
    // A scan's worker threads read it at once.
    mutable std::mutex m_mutex;
    std::map<int, std::string> m_urls;
};

} // namespace pelmora
