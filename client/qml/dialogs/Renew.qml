import QtQuick 2.15

// The bulk renewal of the ticked ISP IPs; nothing in the lists opens it (its button and the
// rows' tick boxes are not shown).
RenewOne {
    oneIp: 0
    bulk: true
}
