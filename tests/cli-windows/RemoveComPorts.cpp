// Takes every COM port's definition away in the running Wine server of a prefix, the ports that
// Wine gives this machine's serial devices included, and fails unless none is left. A number
// taken away stays free until the server ends, and Wine maps nothing to it meanwhile: a test
// that needs free port numbers (a network port named by its URL alone takes one) and must reach
// no real port runs this first, in the same server.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
    int left = 0;
    for (int n = 1; n <= 256; ++n) {
        const std::string name = "COM" + std::to_string(n);
        char target[260] = {};
        if (QueryDosDeviceA(name.c_str(), target, sizeof target) == 0) {
            continue;
        }
        DefineDosDeviceA(DDD_REMOVE_DEFINITION, name.c_str(), nullptr);
        if (QueryDosDeviceA(name.c_str(), target, sizeof target) != 0) {
            std::fprintf(stderr, "%s (%s) stays\n", name.c_str(), target);
            ++left;
        }
    }
    return left == 0 ? 0 : 1;
}
