#include "app/AppMain.h"
#include "app/PelmoraApp.h"

// The one application object, constructed before main() runs.
pelmora::CPelmoraApp theApp;

int main(int argc, char *argv[]) {
    return pelmora::AfxWinMain(argc, argv);
}
