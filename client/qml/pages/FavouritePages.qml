import QtQuick 2.15
import Qt.Controller 1.0

// The "Favorites" tab: the favourites of the selected plan (the SOCKS5 view serves the
// residential plan too), and the page's reactions to the favourite answers.
Item {
    id: root
    objectName: "favouritePages"

    property bool shown: false
    property string plan: mainWindow.planPage

    // The controller's word for an added favourite in the selected language (bindings follow the
    // language; a text looked up in a handler would be English).
    readonly property string successWord: qsTr("success") + qmlLanguage.emptyString

    function getterOf(plan) {
        return plan === "resid" ? Controller.getFavouriteResidInfo()
             : plan === "unlimit" ? Controller.getFavouriteUnlimitInfo() : Controller.getFavouriteInfo()
    }
    function reload() {
        mainWindow.favouriteListModel = getterOf(plan)
    }
    // A list answer reloads the view of its plan; on the tab of that plan the no-data notice
    // follows it, and the answer's text shows.
    function listAnswered(answerPlan, message) {
        if (plan !== answerPlan)
            return
        reload()
        if (!shown)
            return
        noDataTipRectId.visible = mainWindow.favouriteListModel.length === 0
        mainWindow.showToast(message, false)
    }

    FavouriteView {
        id: listviewFavouriteId
        objectName: "listviewFavouriteId"
        anchors.fill: parent
        visible: root.shown && root.plan !== "unlimit"
        model: visible ? mainWindow.favouriteListModel : []
    }
    FavouriteView {
        id: listviewFavouriteUnlimitId
        objectName: "listviewFavouriteUnlimitId"
        anchors.fill: parent
        unlimit: true
        visible: root.shown && root.plan === "unlimit"
        model: visible ? mainWindow.favouriteListModel : []
    }

    Connections {
        target: Controller
        function onSetFavouriteStatus(status, message) {
            // The controller says "success" in the language selected when it answered; a switch
            // of language meanwhile leaves the English word.
            if (status && (message === root.successWord || message === "success"))
                mainWindow.toastBound(function() { return qsTr("Favourite Success!") })
            else if (status)
                mainWindow.showToast("The IP address already exists", false)
            else
                mainWindow.showTipsBound(function() { return qsTr("set favour fail:") + message })
        }
        function onSetFavouriteRemarkStatus(status, message) {
            if (status) {
                root.reload()
                mainWindow.toastBound(function() { return qsTr("remark Success!") })
            } else {
                mainWindow.showTipsBound(function() { return qsTr("set remark fail:") + message })
            }
        }
        function onSetDislikeStatus(status, message) {
            if (status)
                mainWindow.toastBound(function() { return qsTr("Remove Success!") })
            else
                mainWindow.showTipsBound(function() { return qsTr("set dislike fail:") + message })
        }
        function onGetFavouriteListStatus(status, message) { root.listAnswered("socks5", message) }
        function onGetFavouriteResidListStatus(status, message) { root.listAnswered("resid", message) }
        function onGetFavouriteUnlimitListStatus(status, message) { root.listAnswered("unlimit", message) }
        // Binds and freed ports change the favourites' ports and times.
        function onSetPortSessionStatus(status, message) { root.reload() }
        function onSetPortSessionTimeout(message) { root.reload() }
        function onFreeOnePortStatus(status, message, port) { root.reload() }
        function onFreePortStatus(status, message) { root.reload() }
    }
}
