pragma Singleton
import QtQml 2.15

// Stands in for the update offer in the pages' Qt Quick tests.
QtObject {
    property bool isNeedUpdate: false
    property bool forceUpdate: false
    property string desc: ""
    property string downUrl: ""
    function reset() { isNeedUpdate = false; forceUpdate = false; desc = ""; downUrl = "" }
    function getVersion() { return "0.00" }
    function getIsNeedUpdate() { return isNeedUpdate }
    function getForceUpate() { return forceUpdate }
    function getDesc() { return desc }
    function getDownUrl() { return downUrl }
}
