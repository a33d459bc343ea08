pragma Singleton
import QtQml 2.15

// Stands in for the signed-in account in the pages' Qt Quick tests.
QtObject {
    property string userName: ""
    property string password: ""
    property string email: ""
    property int ipNums: 0
    property int ispTotal: 0
    property string expireStr: "*************"
    property string expireFlowStr: "*************"
    property int flowBalance: 0
    function reset() {
        userName = ""; password = ""; email = ""; ipNums = 0; ispTotal = 0
        expireStr = "*************"; expireFlowStr = "*************"; flowBalance = 0
    }
    function getUserName() { return userName }
    function getPassword() { return password }
    function getEmail() { return email }
    function getIpNums() { return ipNums }
    function getIspTotal() { return ispTotal }
    function getExpireUTC() { return 0 }
    function getExpireTimeStr() { return expireStr }
    function getExpireFlowTimeStr() { return expireFlowStr }
    function getFlowBalance() { return flowBalance }
}
