import QtQuick.Controls 1.4

// Keeps one checked member among the tabs or buttons bound to it.
ExclusiveGroup {
}
