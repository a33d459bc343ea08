#pragma once
// Building blocks of the data classes: each class lists its fields once in an X-macro table of
// rows X(type, property, getter, setter, notify), and these expanders turn the table into the
// property declarations, the accessors, the notify signals and the fields. moc expands them too.
#include <QObject>
#include <type_traits>

#define ORV_DATA_PROPERTY(type, prop, getter, setter, notify) \
  Q_PROPERTY(type prop READ getter WRITE setter NOTIFY notify)

// Setters emit on every call, also when the value does not change: pages rely on the signal
// to refresh a row they re-read.
#define ORV_DATA_ACCESSORS(type, prop, getter, setter, notify) \
  type getter() const { return m_##prop; }                     \
  void setter(std::type_identity_t<type> const& value) {       \
    m_##prop = value;                                          \
    emit notify();                                             \
  }

#define ORV_DATA_SIGNAL(type, prop, getter, setter, notify) void notify();

#define ORV_DATA_FIELD(type, prop, getter, setter, notify) type m_##prop{};

// A plain copy of a data class's fields with the same accessors and no signals: what pure code
// (on any thread) fills before the values go into an object.
#define ORV_DATA_VALUE(type, prop, getter, setter, notify)                       \
  type getter() const { return m_##prop; }                                     \
  void setter(std::type_identity_t<type> const& value) { m_##prop = value; }   \
  type m_##prop{};

#define ORV_DATA_SET_FROM(type, prop, getter, setter, notify) setter(values.getter());

// The same without the signals, for an object no one can have connected to yet.
#define ORV_DATA_ASSIGN_FROM(type, prop, getter, setter, notify) m_##prop = values.getter();
