#include "app/PelmoraApp.h"

// The one application object, constructed before the framework's entry point runs.
pelmora::CPelmoraApp theApp;
