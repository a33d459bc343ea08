import QtQml 2.15

QtObject {
    objectName: "MyAction"
    property string text
    property url icon
    property bool enabled: true
    signal triggered()
    function trigger() { triggered() }
}
