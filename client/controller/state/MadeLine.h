#pragma once
// Line objects made away from the GUI thread for the lines of a long answer, so that a list
// taking thousands of new lines at once need not make their objects while the pages wait.
#include "controller/state/LineList.h"

class QThread;

// A new line with these values, made on the calling thread for thread, where it lives from then
// on; no page sees it until a list holds it. Its last holder may let go of it on any thread.
LinePtr makeLineFor(const ProxyServerValues& values, QThread* thread);
