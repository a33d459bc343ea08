import QtQuick 2.15

// The outcome of a proxy check: failed (-1), passed (1), or still testing (anything else).
Image {
    property int status: 0
    width: 20; height: 20
    source: status === -1 ? "qrc:/image/check_fail.png"
          : status === 1 ? "qrc:/image/check_success.png" : "qrc:/image/check_testing.png"
}
