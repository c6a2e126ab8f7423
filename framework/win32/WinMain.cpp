// The program's entry on Windows: names the application after its executable, runs the
// application object's InitInstance and returns ExitInstance's result as the exit status. No
// message loop follows InitInstance: the main dialog ran its own.
#include "framework/WinApp.h"
#include "framework/win32/WinApi.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    pelmora::CWinApp &app = *pelmora::AfxGetApp();
    pelmora::AfxWinInit(app);
    app.InitInstance();
    return app.ExitInstance();
}
