pragma Singleton
import QtQml 2.15

// Stands in for the signed-in account in the pages' Qt Quick tests.
QtObject {
    property string userName: ""
    function getUserName() { return userName }
    function getIpNums() { return 0 }
    function getExpireUTC() { return 0 }
    function getExpireTimeStr() { return "*************" }
}
