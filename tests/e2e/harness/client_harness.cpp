// Test-only driver of the client's real Controller: reads one JSON command a line on standard
// input and writes one JSON line per result and per signal of the controller on standard output;
// the client's log stays on standard error.
//
// Commands (each may carry "id", echoed with its result, and "after": ms to run it later, from
// within whatever event loop runs then, a blocking request's included):
//   {"op":"invoke","method":"setSelectLang","args":["English"]}   an invokable, slot or signal
//   {"op":"call","function":"dealReplyTimeOut","args":["..."]}    a plain member (table below)
//   {"op":"get","user":"token"} / {"op":"set","user":"token","value":"t"}        UserInfo fields
//   {"op":"get","member":"lang"} / {"op":"set","member":"waitSetPortChan","value":0}
//   {"op":"send","sender":"syncHttpPost","base":"webDomain","url":"/api/x","tag":"t",
//    "parts":[{"name":"a","value":"v"},{"name":"f","file":"/path"}],"guard":true,"seconds":10,
//    "query":{"k":"v"}}                                           through one of the six senders
//   {"op":"wait","ms":500}                                        runs the event loop a while
//   {"op":"quit"}
// Output: {"id":..,"result":..} or {"id":..,"error":".."}; {"signal":"name","args":[..]}.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaObject>
#include <QTimer>
#include <QUrlQuery>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "UpdateInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/listfiles.h"

namespace {

// Compact JSON holds no raw line break, so one object is exactly one output line. The flush
// matters because standard output into a pipe is block-buffered, and a test waiting for an answer
// would otherwise not see it.
void emitLine(const QJsonObject& line) {
  const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact);
  std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Objects show their properties; objects they refer to, one level deep. A list model shows its
// rows, as the array the pages read through it.
QJsonValue toJson(const QVariant& value, int depth = 2) {
  // The order of the tests matters: objects and object lists are taken out first, because the
  // generic conversion at the end knows nothing of their properties.
  if (value.canConvert<QObject*>() && value.userType() != QMetaType::QString) {
    const QObject* object = value.value<QObject*>();
    // The depth also ends cycles between objects. With the default of 2, the object's properties
    // are read at depth 1, an object found there shows its own properties at depth 0, and an
    // object below that becomes null.
    if (object == nullptr || depth == 0) return QJsonValue::Null;
    if (const auto* model = qobject_cast<const QAbstractItemModel*>(object)) {
      // The role is looked up by its name; a model without a "modelData" role is read through its
      // display role.
      const int role = model->roleNames().key(QByteArrayLiteral("modelData"), Qt::DisplayRole);
      QJsonArray rows;
      // Rows keep the depth unreduced, so an object held in a row is shown as fully as one passed
      // in directly.
      for (int row = 0; row < model->rowCount(); ++row)
        rows.append(toJson(model->data(model->index(row, 0), role), depth));
      return rows;
    }
    QJsonObject properties;
    const QMetaObject* meta = object->metaObject();
    for (int i = 1; i < meta->propertyCount(); ++i)  // 0 is objectName
      properties.insert(QString::fromLatin1(meta->property(i).name()),
                        toJson(meta->property(i).read(object), depth - 1));
    return properties;
  }
  // Matched by exact type id. Entries keep the same depth, so a list inside a property shows its
  // objects as that property would show a single one.
  if (value.userType() == qMetaTypeId<QList<QObject*>>()) {
    QJsonArray list;
    for (QObject* object : value.value<QList<QObject*>>())
      list.append(toJson(QVariant::fromValue(object), depth));
    return list;
  }
  if (value.userType() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
  return QJsonValue::fromVariant(value);
}

// Wraps a plain C++ value for the overload above. A QVariant argument picks that overload itself,
// since a non-template function wins over an equally good template, so this does not call itself
// without end.
template <class T>
QJsonValue toJson(const T& value) {
  return toJson(QVariant::fromValue(value));
}

// Every signal of the controller, relayed as it is emitted (the dynamic-slot way QSignalSpy uses).
class SignalRelay : public QObject {
 public:
  // Connects by index to slots that do not exist as declared methods: signal i goes to id N + i,
  // where N is the number of QObject's own methods. Starting at N leaves out QObject's own
  // signals, such as destroyed.
  explicit SignalRelay(QObject* source) : source_(source) {
    const QMetaObject* meta = source->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
      if (meta->method(i).methodType() != QMetaMethod::Signal) continue;
      // A direct connection writes the signal's line before the emit returns, so it comes ahead of
      // the result of the command that raised it. It also keeps the argument pointers valid while
      // they are read, and needs no list of argument types.
      QMetaObject::connect(source, i, this, QObject::staticMetaObject.methodCount() + i, Qt::DirectConnection,
                           nullptr);
    }
  }

  // QObject's version takes off its own N methods, which turns id N + i back into i, the signal's
  // index in the source's meta-object. A negative id means QObject has handled the call; -1
  // reports the same for a relayed signal.
  int qt_metacall(QMetaObject::Call call, int id, void** args) override {
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) return id;
    const QMetaMethod signal = source_->metaObject()->method(id);
    QJsonArray values;
    // args[0] is the place for a return value, so parameter i is found at args[i + 1]. Its
    // registered type id tells QVariant how to copy what the pointer refers to.
    for (int i = 0; i < signal.parameterCount(); ++i)
      values.append(toJson(QVariant(signal.parameterType(i), args[i + 1])));
    emitLine({{"signal", QString::fromLatin1(signal.name())}, {"args", values}});
    return -1;
  }

 private:
  QObject* source_;
};

// ---- the fields a test reads and writes: the one place that knows where they live ----
struct Field {
  // Both functions reach the live value on each call and store no copy. A set can fail in two
  // ways, by the returned text or by an exception from fromJson; the driver reports either one as
  // an "error" line.
  std::function<QJsonValue()> get;
  std::function<QString(const QJsonValue&)> set;  // an error text, empty on success
};

template <class T>
T fromJson(const QJsonValue& value) {
  // The conversion follows QVariant's rules and happens in place: the text "12" is accepted for an
  // int, "abc" is not. T has to be a type Qt's meta-type system knows.
  QVariant v = value.toVariant();
  if (!v.convert(qMetaTypeId<T>())) throw std::runtime_error("value of the wrong type");
  return v.value<T>();
}

template <class Get>
Field field(Get get) {
  // The accessor must return a reference, because set assigns through it. The assignment goes
  // straight to the member and calls no setter.
  return {[get] { return toJson(get()); },
          [get](const QJsonValue& value) -> QString {
            auto& ref = get();
            using T = std::remove_reference_t<decltype(ref)>;
            // Decided at compile time: an assignment to a const member would not build, so for
            // such a member that branch is dropped and only the refusal remains.
            if constexpr (std::is_const_v<T>) {
              return QStringLiteral("read-only");
            } else {
              ref = fromJson<T>(value);
              return {};
            }
          }};
}

// Refers to the pointer variable rather than copying it, so the timer used is the one it holds at
// the time of the call. That variable has to outlive the field.
Field timerField(QTimer* const& timer) {
  return {[&timer] {
            return QJsonValue(QJsonObject{{"active", timer->isActive()}, {"interval", timer->interval()}});
          },
          [&timer](const QJsonValue& value) -> QString {
            const QJsonObject o = value.toObject();
            // The interval is set before the state, so that a start below already uses it.
            if (o.contains("interval")) timer->setInterval(o.value("interval").toInt());
            // Without "active" the timer keeps its state, but a running one is started again and
            // counts from zero. For example {"interval":50} makes a running timer fire 50 ms from
            // now, while a stopped one only takes the new interval.
            if (o.value("active").toBool(timer->isActive()))
              timer->start();
            else
              timer->stop();
            return {};
          }};
}

// The controller's clock as the system's time moved by a number of seconds.
Field clockShiftField(Controller* c) {
  // The shift is measured, not remembered: it is the controller's time less the system's, so it
  // can be a second off if the second turns between the two readings.
  return {[c] { return QJsonValue(c->nowSecs() - QDateTime::currentSecsSinceEpoch()); },
          [c](const QJsonValue& value) -> QString {
            const qint64 shift = fromJson<qint64>(value);
            // Built on the system's clock each time, so shifts replace one another instead of
            // adding up: setting 60 twice leaves 60, and setting 0 removes the shift. Time goes on
            // running under a shift.
            c->timers.clock = [shift] { return QDateTime::currentSecsSinceEpoch() + shift; };
            return {};
          }};
}

// The table keeps the bare controller pointer, so it must not be used after the controller is
// deleted. To make another member reachable by name, add an entry whose accessor returns a
// reference.
std::map<QString, Field> memberFields(Controller* c) {
  return {
      {"lang", field([c]() -> auto& { return c->identity.lang; })},
      {"uuid", field([c]() -> auto& { return c->identity.uuid; })},
      {"cpuArch", field([c]() -> auto& { return c->identity.cpuArch; })},
      {"localOutIp", field([c]() -> auto& { return c->identity.localOutIp; })},
      {"localIp", field([c]() -> auto& { return c->identity.localIp; })},
      {"version", field([c]() -> auto& { return c->identity.version; })},
      {"webDomain", field([c]() -> auto& { return c->addresses.webDomain; })},
      {"webDomain4Line", field([c]() -> auto& { return c->addresses.webDomain4Line; })},
      {"shopDomain", field([c]() -> auto& { return c->addresses.shopDomain; })},
      {"localApiBase", field([c]() -> auto& { return c->addresses.localApiBase; })},
      {"proxyServerAddress", field([c]() -> auto& { return c->addresses.proxyServerAddress; })},
      {"waitSetPortChan", field([c]() -> auto& { return c->requests.waitSetPortChan; })},
      {"formTimeoutMs", field([c]() -> auto& { return c->requests.formTimeoutMs; })},
      {"getTimeoutMs", field([c]() -> auto& { return c->requests.getTimeoutMs; })},
      {"syncPostTimeoutMs", field([c]() -> auto& { return c->requests.syncPostTimeoutMs; })},
      {"syncGetTimeoutMs", field([c]() -> auto& { return c->requests.syncGetTimeoutMs; })},
      {"isStart", field([c]() -> auto& { return c->engine.isStart; })},
      {"apiPort", field([c]() -> auto& { return c->engine.apiPort; })},
      {"udpReportPort", field([c]() -> auto& { return c->engine.udpReportPort; })},
      {"programPort", field([c]() -> auto& { return c->engine.programPort; })},
      {"startPort", field([c]() -> auto& { return c->ports.startPort; })},
      {"portNum", field([c]() -> auto& { return c->ports.portNum; })},
      {"clockShiftSecs", clockShiftField(c)},
      {"currentPage", field([c]() -> auto& { return c->identity.currentPage; })},
      {"isLogin", field([c]() -> auto& { return c->account.isLogin; })},
      {"timer4ServicStatue", timerField(c->timers.timer4ServicStatue)},
      {"timer4LocalEvent", timerField(c->timers.timer4LocalEvent)},
      {"timer4AreaList", timerField(c->timers.timer4AreaList)},
      {"timer4TodayList", timerField(c->timers.timer4TodayList)},
      {"isNeedUpdate", field([]() -> auto& { return UpdateInfo::getInstance()->isNeedUpdate; })},
      {"updateVersion", field([]() -> auto& { return UpdateInfo::getInstance()->version; })},
      {"updateDownUrl", field([]() -> auto& { return UpdateInfo::getInstance()->downUrl; })},
  };
}

// A table apart from the controller's, chosen by the "user" key of a command, so the same name
// could stand in both without a clash.
std::map<QString, Field> userFields(UserInfo* u) {
  return {
      {"userName", field([u]() -> auto& { return u->userName; })},
      {"password", field([u]() -> auto& { return u->password; })},
      {"pwd", field([u]() -> auto& { return u->pwd; })},
      {"sessionId", field([u]() -> auto& { return u->sessionId; })},
      {"token", field([u]() -> auto& { return u->token; })},
      {"tokenUTC", field([u]() -> auto& { return u->tokenUTC; })},
      {"uid", field([u]() -> auto& { return u->uid; })},
      {"email", field([u]() -> auto& { return u->email; })},
      {"server", field([u]() -> auto& { return u->server; })},
      {"ipNums", field([u]() -> auto& { return u->ipNums; })},
      {"ispTotal", field([u]() -> auto& { return u->ispTotal; })},
      {"dcTotal", field([u]() -> auto& { return u->dcTotal; })},
      {"expireUTC", field([u]() -> auto& { return u->expireUTC; })},
  };
}

// The plain members a test calls by name.
std::map<QString, std::function<QJsonValue(const QJsonArray&)>> functions(Controller* c) {
  // Entries whose function gives nothing return an empty JSON value, which the driver prints as a
  // null result.
  return {
      {"dealReplyTimeOut",
       [c](const QJsonArray& a) {
         // An argument that was not given reads as an undefined JSON value, so the call then gets
         // an empty string.
         c->dealReplyTimeOut(a.at(0).toString());
         return QJsonValue();
       }},
      {"doLocalEvent",
       [c](const QJsonArray&) {
         c->doLocalEvent();
         return QJsonValue();
       }},
      {"doTodayListTurn",
       [c](const QJsonArray&) {
         c->doTodayListTurn();
         return QJsonValue();
       }},
      {"doAreaListTurn",
       [c](const QJsonArray&) {
         c->doAreaListTurn();
         return QJsonValue();
       }},
      {"readPublishInfo",
       [c](const QJsonArray&) {
         c->readPublishInfo();
         return QJsonValue();
       }},
      // Each port entry that refers to a line: whether a list of the controller still holds
      // that very object (one no list holds is a released line) and the port the line names.
      {"portTableLines",
       [c](const QJsonArray&) {
         // Every list that counts as holding a line for this answer. A line kept only in a list
         // that is not named here would be reported as not listed.
         const LineList* lists[] = {&c->lists.proxyServerInfoList, &c->lists.proxyServerUnlimitInfoList,
                                    &c->lists.proxyResidServerInfoList, &c->lists.proxyTodayServerInfoList,
                                    &c->lists.proxyTodayUnlimtSerList, &c->lists.proxyTodayResidSerList,
                                    &c->staticIps.proxyTodayISPList, &c->staticIps.proxyTodayDCList,
                                    &c->lists.proxyFavouriteInfoList, &c->lists.proxyFavouriteUnlimitInfoList,
                                    &c->lists.proxyFavouriteResidInfoList};
         QJsonArray entries;
         for (QObject* object : c->ports.portInfoList) {
           const auto* entry = qobject_cast<PortInfo*>(object);
           // Ports without a line are left out, so the answer can have fewer entries than the port
           // list.
           if (entry == nullptr || entry->getLineInfo() == nullptr) continue;
           const ProxyServerInfo* listed = nullptr;
           // The entry's pointer is only compared here, and is read through just when a list holds
           // it. A released line is thus never touched; it gives "listed" false and "linePort" -1.
           for (const LineList* list : lists)
             if (list->indexOf(entry->getLineInfo()) >= 0)
               listed = qobject_cast<const ProxyServerInfo*>(entry->getLineInfo());
           entries.append(QJsonObject{{"port", entry->getPort()},
                                      {"used", entry->getUsed()},
                                      {"listed", listed != nullptr},
                                      {"linePort", listed != nullptr ? listed->getBindPort() : -1}});
         }
         return QJsonValue(entries);
       }},
      // ["line" or "today", {list-file keys}]: a line the service's list would have given.
      {"addLine",
       [c](const QJsonArray& a) {
         // Only the exact text "today" picks the second list; any other first argument means the
         // ordinary one.
         LineList& list = a.at(0).toString() == QLatin1String("today")
                              ? c->lists.proxyTodayServerInfoList
                              : c->lists.proxyServerInfoList;
         const LinePtr line = makeLine();
         // The size is read before the append, so it is the new line's index: in an empty list the
         // line is read with 0 and the command answers 1, the new size. Both lists read it as
         // ListKind::today.
         readLineObject(*line, a.at(1).toObject(), list.size(), ListKind::today);
         list.append(line);
         return QJsonValue(list.size());
       }},
  };
}

// ---- the senders ----
template <class C>
bool addFile(C* c, QHttpMultiPart* form, const QString& name, const QString& path) {
  // The check depends on the template parameter, so for a controller without addFormFile it is
  // simply false and the call is not compiled. The false result lets send give up with an error.
  if constexpr (requires { c->addFormFile(form, name, path); }) {
    c->addFormFile(form, name, path);
    return true;
  } else {
    return false;
  }
}

// The senders' results: a bool where the sender gives one (true when posted), else null.
template <class Call>
QJsonValue resultOf(Call call) {
  // The call inside decltype is not evaluated, so the sender runs once. A void result cannot be
  // passed to toJson, hence the two branches.
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    return QJsonValue();
  } else {
    return toJson(call());
  }
}

// A template so that senders the controller does not have yet are refused, not a build error.
template <class C>
QJsonValue send(C* c, const std::map<QString, Field>& members, const QJsonObject& cmd) {
  QString url = cmd.value("url").toString();
  if (cmd.contains("base")) {
    auto base = members.find(cmd.value("base").toString());
    if (base == members.end()) throw std::runtime_error("no such base member");
    // The base is put in front as it stands, with no slash added. A base member that is not text,
    // such as a port number, gives an empty prefix.
    url = base->second.get().toString() + url;
  }
  const QString sender = cmd.value("sender").toString();
  const QString tag = cmd.value("tag").toString();
  const bool guard = cmd.value("guard").toBool(true);
  QUrlQuery query;
  const QJsonObject q = cmd.value("query").toObject();
  // Only text values come through; a number such as 5 becomes an empty value, so tests have to
  // write "5".
  for (auto it = q.begin(); it != q.end(); ++it) query.addQueryItem(it.key(), it.value().toString());

  // The senders that take no form are dealt with before one is allocated, so their returns and
  // errors leave nothing to release.
  if (sender == "httpRequestByGet") return resultOf([&] { return c->httpRequestByGet(url, query); });
  if (sender == "syncHttpGet") return resultOf([&] { return c->syncHttpGet(url, query); });
  if (sender == "getPublicIPv4By3RdApi") {
    if constexpr (requires { c->getPublicIPv4By3RdApi(url); })
      return resultOf([&] { return c->getPublicIPv4By3RdApi(url); });
    throw std::runtime_error("the controller has no getPublicIPv4By3RdApi");
  }

  // With "noForm" the pointer stays null and "parts" is ignored, so a test can see what a sender
  // does without a form.
  QHttpMultiPart* form = nullptr;
  if (!cmd.value("noForm").toBool()) {
    form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QJsonValue& p : cmd.value("parts").toArray()) {
      const QJsonObject part = p.toObject();
      const QString name = part.value("name").toString();
      // A part with both "file" and "value" is sent as a file.
      if (part.contains("file")) {
        if (!addFile(c, form, name, part.value("file").toString())) {
          // No sender has been given the form yet, so it has to be released here before the error
          // leaves the function.
          delete form;
          throw std::runtime_error("the controller has no addFormFile");
        }
      } else {
        c->addFormData(form, name, part.value("value").toString().toUtf8());
      }
    }
  }
  // From here on a matching sender gets the form, and this function no longer deletes it.
  if (sender == "httpRequestFormdate")
    return resultOf([&] { return c->httpRequestFormdate(url, form, tag, guard); });
  if (sender == "httpRequestFormdateWithTimeout")
    return resultOf([&] {
      return c->httpRequestFormdateWithTimeout(url, form, tag, guard, cmd.value("seconds").toInt(10));
    });
  if (sender == "syncHttpPost") return resultOf([&] { return c->syncHttpPost(url, form, tag); });
  // Reached only when no sender matched, so the form is still this function's own. With "noForm"
  // it is null, and deleting null does nothing.
  delete form;
  throw std::runtime_error("no such sender");
}

// ---- invocation through the meta-object ----
QJsonValue invoke(QObject* target, const QString& name, const QJsonArray& args) {
  // Takes the first method with the right name and number of arguments, in meta-object order with
  // the base class first. Overloads of the same length are not told apart by type: if an argument
  // does not convert to the first one, the command fails. Default arguments may be left out, since
  // moc lists the shorter forms as methods of their own.
  const QMetaObject* meta = target->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (QString::fromLatin1(method.name()) != name || method.parameterCount() != args.size()) continue;
    std::vector<QVariant> values;
    for (int k = 0; k < args.size(); ++k) {
      QVariant v = args.at(k).toVariant();
      if (!v.convert(method.parameterType(k)))
        throw std::runtime_error("argument " + std::to_string(k) + " has the wrong type");
      values.push_back(v);
    }
    // QMetaMethod::invoke takes up to ten arguments. The unused ones stay empty, which marks the
    // end of the list.
    std::vector<QGenericArgument> generic(10);
    // A QGenericArgument only points at the type name and data, so the values must stay in place
    // and unchanged until the invoke has returned.
    for (size_t k = 0; k < values.size(); ++k)
      generic[k] = QGenericArgument(values[k].typeName(), values[k].constData());
    QVariant result;
    QGenericReturnArgument returned;
    if (method.returnType() != QMetaType::Void) {
      // A default value of the result type serves as the storage the method writes its result
      // into. A type name that was never registered gives an invalid QVariant, which is refused
      // before the method runs.
      result = QVariant(QMetaType::type(method.typeName()), nullptr);
      if (!result.isValid()) throw std::runtime_error("the method's result type is not known here");
      returned = QGenericReturnArgument(method.typeName(), result.data());
    }
    // The direct call runs to its end here, including any event loop the method opens, and so the
    // signals it emits are written before its result.
    if (!method.invoke(target, Qt::DirectConnection, returned, generic[0], generic[1], generic[2], generic[3],
                       generic[4], generic[5], generic[6], generic[7], generic[8], generic[9]))
      throw std::runtime_error("the call failed");
    return result.isValid() ? toJson(result) : QJsonValue();
  }
  throw std::runtime_error("no method of that name takes that many arguments");
}

// Used on the GUI thread only, which is why the queue and the busy flag need no lock. What has to
// be kept apart is not threads but nested event loops, in which new lines arrive while a command
// is still running.
class Driver : public QObject {
 public:
  explicit Driver(Controller* controller)
      : controller_(controller),
        members_(memberFields(controller)),
        user_(userFields(UserInfo::getInstance())),
        functions_(functions(controller)) {}

  // Commands are run one at a time: one that arrives while another waits in a blocking request
  // runs after it, unless it was scheduled with "after".
  void take(const QByteArray& line) {
    queue_.push_back(line);
    drain();
  }

  // A nested call finds busy_ set and returns at once; the outer loop picks the line up later.
  // With {"op":"wait","ms":500} running, a "get" that arrives is queued and answered after the
  // wait's own result.
  void drain() {
    while (!busy_ && !queue_.empty()) {
      const QByteArray line = queue_.front();
      queue_.pop_front();
      busy_ = true;
      // run catches the standard exceptions a command throws, so control comes back to clear
      // busy_. If it stayed set, no later line would run.
      handle(line);
      busy_ = false;
    }
  }

 private:
  void handle(const QByteArray& line) {
    QJsonParseError error{};
    // Valid JSON that is not an object, such as [1], gives an empty object here and ends as "no
    // such op" rather than as a parse error.
    const QJsonObject cmd = QJsonDocument::fromJson(line, &error).object();
    if (error.error != QJsonParseError::NoError) {
      emitLine({{"error", "not a JSON object: " + error.errorString()}});
      return;
    }
    if (cmd.contains("after")) {
      // The timer calls run directly, past the queue and busy_, which lets the command run inside
      // another one's event loop. Such a command writes two lines with the same id: this
      // "scheduled" one, then its result.
      QTimer::singleShot(cmd.value("after").toInt(), this, [this, cmd] {
        QJsonObject now = cmd;
        now.remove("after");
        run(now);
      });
      emitLine({{"id", cmd.value("id")}, {"scheduled", true}});
      return;
    }
    run(cmd);
  }

  void run(const QJsonObject& cmd) {
    // A command without an id gives an undefined value, and QJsonObject drops such keys, so the
    // answer has no "id" either.
    QJsonObject out{{"id", cmd.value("id")}};
    try {
      out.insert("result", execute(cmd));
    } catch (const std::exception& e) {
      out.insert("error", QString::fromUtf8(e.what()));
    }
    emitLine(out);
  }

  // The mere presence of "user" selects the UserInfo table, even if "member" is given too.
  Field& fieldOf(const QJsonObject& cmd) {
    auto& table = cmd.contains("user") ? user_ : members_;
    auto it = table.find(cmd.value(cmd.contains("user") ? "user" : "member").toString());
    if (it == table.end()) throw std::runtime_error("no such field");
    return it->second;
  }

  QJsonValue execute(const QJsonObject& cmd) {
    const QString op = cmd.value("op").toString();
    if (op == "invoke")
      return invoke(controller_, cmd.value("method").toString(), cmd.value("args").toArray());
    if (op == "call") {
      auto it = functions_.find(cmd.value("function").toString());
      if (it == functions_.end()) throw std::runtime_error("no such function");
      return it->second(cmd.value("args").toArray());
    }
    if (op == "get") return fieldOf(cmd).get();
    if (op == "set") {
      // A refusal such as "read-only" comes back as text and is thrown here, so that it reaches
      // the output as an "error" like any other failure.
      const QString failure = fieldOf(cmd).set(cmd.value("value"));
      if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
      return QJsonValue();
    }
    if (op == "send") return send(controller_, members_, cmd);
    if (op == "wait") {
      // Timers, network replies and scheduled commands go on being handled in this loop, while
      // ordinary lines wait in the queue. Without "ms" the time is 0 and the loop ends almost at
      // once.
      QEventLoop loop;
      QTimer::singleShot(cmd.value("ms").toInt(), &loop, &QEventLoop::quit);
      loop.exec();
      return QJsonValue();
    }
    if (op == "quit") {
      // This only asks the event loops to end. The result line is still written, and drain still
      // runs the lines already in its queue.
      QCoreApplication::exit(0);
      return QJsonValue();
    }
    throw std::runtime_error("no such op");
  }

  Controller* controller_;
  std::map<QString, Field> members_;
  std::map<QString, Field> user_;
  std::map<QString, std::function<QJsonValue(const QJsonArray&)>> functions_;
  std::deque<QByteArray> queue_;
  bool busy_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Set before the controller is created, because Qt builds its default settings and data paths
  // from this name.
  QApplication::setOrganizationName(QStringLiteral("Orvanet"));
  QApplication app(argc, argv);
  // Registered under this name so that invoke, which looks result types up by name, can find it.
  qRegisterMetaType<QList<QObject*>>("QList<QObject*>");  // the lists the pages read
  Controller* controller = Controller::getInstance();
  // Connected before the driver exists, so the signals of the very first command are relayed.
  // Those emitted while the controller was being created are not.
  SignalRelay relay(controller);
  Driver driver(controller);

  // Standard input is read on a thread of its own; each line is handed to the GUI thread.
  std::thread reader([&driver] {
    std::string line;
    while (std::getline(std::cin, line)) {
      // A copy of its own for each call, since the next getline overwrites the line. Queued calls
      // reach the driver in the order they were posted, which keeps the commands in order.
      const QByteArray bytes = QByteArray::fromStdString(line);
      QMetaObject::invokeMethod(
          &driver, [&driver, bytes] { driver.take(bytes); }, Qt::QueuedConnection);
    }
    // The end of the input ends the program too. The exit is posted behind the lines already read,
    // so those reach the driver first.
    QMetaObject::invokeMethod(
        &driver, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  });
  // After a "quit" the thread may still be blocked in getline, so joining it could hang. It has to
  // be detached, because destroying a joinable std::thread ends the process.
  reader.detach();
  // Lines sent before this one are not lost: they wait as posted events until the event loop
  // starts.
  emitLine({{"ready", true}});
  const int status = app.exec();
  // Done while the application object still exists, since app leaves scope only after the return.
  delete controller;
  return status;
}
