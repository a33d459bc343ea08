pragma Singleton
import QtQml 2.15

// Stands in for the update offer in the pages' Qt Quick tests.
QtObject {
    function getVersion() { return "0.00" }
    function getIsNeedUpdate() { return false }
}
