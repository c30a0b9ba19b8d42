/*
 * Defines the events that carry notices to the screens, each a subclass of Event with its own
 * fields; all fix their bus type except ObjectEvent, which takes it from the caller. Static
 * factories build them as shared pointers, and the shorter overloads fill in what they leave out
 * before calling the full one. The sender may still use the setters, then hands the event to the
 * bus. Listeners receive a const Event, so they choose the class by type() and cast before reading
 * the fields. Each field is guarded on its own, so two getters give no common snapshot, and all
 * setting has to end before the send.
 */
#pragma once

#include "hub/events/Event.h"

#include <string>

namespace tovik {

// A forward declaration is enough because contacts travel here as shared_ptr, whose deleter is
// fixed when the pointer is first made. Code that looks inside the contact needs the full class.
class Contact;

// What the hub asks the screens to show: progress, toasts, visual reactions,
// alerts, and the events that carry one object. Texts and objects are LockedFields,
// numbers and flags atomics; see Event for the threading rules.

// Progress and notices (EVENT_INFO); the kind tells what `message` and `object` hold.
class InfoEvent : public Event {
public:
    // The event stores the kind as a plain int and the constructor does not check it. The named
    // values jump from 1 to 5, so a reader needs a branch for unknown kinds and cannot use them as
    // a dense index.
    enum InfoType : int {
        // The kind that initWithMessage and init choose; the object is then empty.
        INFO_TEXT = 0,
        // message: the status key of the work that starts ("status.connecting", ...).
        INFO_STATUS = 1,
        // message: the status-bar text; object: the requester's name.
        INFO_CONTACT_REQUEST = 5,
        // message: the invitation text; object: the channel name.
        INFO_CHANNEL_INVITATION = 6,
    };

    // Two numbers result: type() is EVENT_INFO for the bus, infoType() the kind within it. The
    // object goes into object_, not into the payload of the base class, so eventDataAs finds
    // nothing unless setEventData was called too.
    InfoEvent(int infoType, std::string message, std::any object)
        : Event(EVENT_INFO), message_(std::move(message)), infoType_(infoType), object_(std::move(object)) {}
    // The first argument is an info kind, not an event number, and this name hides the factories
    // of Event. InfoEvent::initWithType(EVENT_INFO, text) would therefore give infoType() 3, which
    // is none of the kinds above.
    static std::shared_ptr<InfoEvent> initWithType(int infoType, std::string message, std::any object) {
        return std::make_shared<InfoEvent>(infoType, std::move(message), std::move(object));
    }
    // The explicit empty any selects the three-argument overload; without it the call would come
    // back here.
    static std::shared_ptr<InfoEvent> initWithType(int infoType, std::string message) {
        return initWithType(infoType, std::move(message), std::any());
    }
    static std::shared_ptr<InfoEvent> initWithMessage(std::string message) {
        return initWithType(INFO_TEXT, std::move(message));
    }
    // Runs through all the factories above: the empty text gets kind INFO_TEXT, then an empty
    // object. The result is a blank event to complete with the setters before sending.
    static std::shared_ptr<InfoEvent> init() { return initWithMessage(std::string()); }

    std::string message() const { return message_.get(); }
    void setMessage(std::string message) { message_.set(std::move(message)); }
    int infoType() const { return infoType_; }
    void setInfoType(int infoType) { infoType_ = infoType; }
    // Reading needs any_cast with exactly the stored type: a string literal put in directly is
    // kept as const char*, and a cast to std::string then fails. The any is returned by value, so
    // keep it in a local variable while using a pointer into it, as Event::eventDataAs does.
    std::any object() const { return object_.get(); }
    void setObject(std::any object) { object_.set(std::move(object)); }

private:
    LockedField<std::string> message_;
    std::atomic<int> infoType_;
    LockedField<std::any> object_;
};

// An event of the given type that carries one object.
class ObjectEvent : public Event {
public:
    // Nothing here ties the type number to what the object holds, so sender and listener have to
    // agree on the stored C++ type for each event number.
    ObjectEvent(int type, std::any object) : Event(type), object_(std::move(object)) {}
    // Takes the same arguments as Event::initWithType and hides it, but the value ends up
    // elsewhere: here object() returns it, there eventData() does. Changing the class at the
    // sender therefore means changing the listeners as well.
    static std::shared_ptr<ObjectEvent> initWithType(int type, std::any object) {
        return std::make_shared<ObjectEvent>(type, std::move(object));
    }
    std::any object() const { return object_.get(); }
    void setObject(std::any object) { object_.set(std::move(object)); }

private:
    LockedField<std::any> object_;
};

// A short message for the user (EVENT_TOAST); `subject` is as a rule a channel name.
class ToastEvent : public Event {
public:
    // The kinds; the silent ones show nothing, the text ones show strObject.
    enum ToastType : int {
        // Numbering starts at 1, so a zero kind matches no name. Every number is written out, so
        // adding a kind in the middle does not shift the others.
        TT_CHANNEL_BUSY = 1,
        TT_CHANNEL_FULL = 2,
        TT_BLOCKED_IN_CHANNEL = 3,
        TT_KICKED_FROM_CHANNEL = 4,
        TT_CHANNEL_SPEEDING = 5,
        TT_CHANNEL_READONLY = 6,
        TT_SILENT_7 = 7,
        TT_PTT_PROMPT = 8,
        TT_USER_BLOCKED = 9,
        TT_SILENT_10 = 10,
        // Like 15, 16 and 30, this kind takes its wording from strObject, so build it with a
        // factory that accepts that text.
        TT_TEXT = 11,
        TT_USER_UNBLOCKED = 12,
        TT_MICROPHONE_PERMISSION = 13,
        TT_NO_RECIPIENTS = 14,
        TT_TEXT_15 = 15,
        TT_TEXT_16 = 16,
        TT_USER_MUTED = 17,
        TT_USER_UNMUTED = 18,
        TT_MUTED_IN_CHANNEL = 19,
        TT_DIRECT_COMMUNICATION_PROHIBITED = 20,
        TT_ADD_TRUSTED = 21,
        TT_REMOVE_TRUSTED = 22,
        TT_ADD_MODERATOR = 23,
        TT_REMOVE_MODERATOR = 24,
        TT_ADD_ADMIN = 25,
        TT_REMOVE_ADMIN = 26,
        TT_PHOTOS_PERMISSION = 27,
        TT_ALERT_SENT = 28,
        TT_CHANNEL_ALERT_DELIVERED = 29,
        TT_TEXT_30 = 30,
    };

    // Three neighbouring parameters are strings, so swapped arguments still compile; check the
    // order subject, strObject, strObject2 at each call.
    ToastEvent(int toastType, std::string subject, std::string strObject, std::string strObject2, int integerValue)
        : Event(EVENT_TOAST),
          toastType_(toastType),
          subject_(std::move(subject)),
          strObject_(std::move(strObject)),
          strObject2_(std::move(strObject2)),
          integerValue_(integerValue) {}
    // The complete form, which the shorter overloads end in. Strings are taken by value and moved
    // on, so a caller that passes a temporary or uses std::move avoids a copy on the way to the
    // constructor.
    static std::shared_ptr<ToastEvent> initWithType(int toastType, std::string subject, std::string strObject,
                                                    std::string strObject2, int integerValue) {
        return std::make_shared<ToastEvent>(toastType, std::move(subject), std::move(strObject),
                                            std::move(strObject2), integerValue);
    }
    // Leaves strObject2 empty and integerValue 0. A listener cannot tell this 0 from one that was
    // passed on purpose.
    static std::shared_ptr<ToastEvent> initWithType(int toastType, std::string subject, std::string strObject) {
        return initWithType(toastType, std::move(subject), std::move(strObject), std::string(), 0);
    }
    static std::shared_ptr<ToastEvent> initWithType(int toastType, std::string subject, std::string strObject,
                                                    std::string strObject2) {
        return initWithType(toastType, std::move(subject), std::move(strObject), std::move(strObject2), 0);
    }
    // The type of the third argument picks the overload: a string goes to strObject, an int to
    // integerValue. For example, (TT_ADD_ADMIN, "news", 3) gives subject "news", two empty texts
    // and integerValue 3.
    static std::shared_ptr<ToastEvent> initWithType(int toastType, std::string subject, int integerValue) {
        return initWithType(toastType, std::move(subject), std::string(), std::string(), integerValue);
    }

    int toastType() const { return toastType_; }
    void setToastType(int toastType) { toastType_ = toastType; }
    std::string subject() const { return subject_.get(); }
    void setSubject(std::string subject) { subject_.set(std::move(subject)); }
    std::string strObject() const { return strObject_.get(); }
    void setStrObject(std::string text) { strObject_.set(std::move(text)); }
    std::string strObject2() const { return strObject2_.get(); }
    void setStrObject2(std::string text) { strObject2_.set(std::move(text)); }
    int integerValue() const { return integerValue_; }
    void setIntegerValue(int value) { integerValue_ = value; }

private:
    std::atomic<int> toastType_;
    LockedField<std::string> subject_;
    LockedField<std::string> strObject_;
    LockedField<std::string> strObject2_;
    std::atomic<int> integerValue_;
};

// A visual reaction of the screens (EVENT_VISUAL); the kind tells which.
class VisualEvent : public Event {
public:
    // Unlike the toast kinds these start at 0, so a zero kind means VISUAL_SHOW_CHANNEL and cannot
    // stand for "not set".
    enum VisualType : int {
        VISUAL_SHOW_CHANNEL = 0,
        VISUAL_SHOW_USER = 1,
        VISUAL_SHOW_REPORT = 2,
        // object: the matches.
        VISUAL_ADDRESS_BOOK_MATCHES = 3,
        VISUAL_PROFILE_REMINDER = 4,
        // object: the notification kind as a number; stringData: the contact's
        // name; extraData: the text; contact: the contact.
        VISUAL_CONTACT_NOTIFICATION = 5,
        VISUAL_NEXT_ITEM = 6,
        VISUAL_PREVIOUS_ITEM = 7,
        VISUAL_STATUS_BAR_FRAME_CHANGED = 8,
    };

    // The contact is not among the arguments. For a kind that uses it, such as
    // VISUAL_CONTACT_NOTIFICATION, call setContact between building the event and sending it.
    VisualEvent(int visualType, std::any object, std::string stringData, std::string extraData)
        : Event(EVENT_VISUAL),
          object_(std::move(object)),
          stringData_(std::move(stringData)),
          extraData_(std::move(extraData)),
          visualType_(visualType) {}
    static std::shared_ptr<VisualEvent> initWithType(int visualType, std::any object, std::string stringData,
                                                     std::string extraData) {
        return std::make_shared<VisualEvent>(visualType, std::move(object), std::move(stringData),
                                             std::move(extraData));
    }
    // Whatever is passed second lands in object, even a string, because std::any accepts it. Text
    // meant for stringData needs the four-argument form or setStringData.
    static std::shared_ptr<VisualEvent> initWithType(int visualType, std::any object) {
        return initWithType(visualType, std::move(object), std::string(), std::string());
    }
    // The number is a visual kind, although Event::initWithType(int) looks the same and takes an
    // event number. VisualEvent::initWithType(VISUAL_NEXT_ITEM) gives type() EVENT_VISUAL,
    // visualType() 6, an empty object and empty texts.
    static std::shared_ptr<VisualEvent> initWithType(int visualType) { return initWithType(visualType, std::any()); }

    std::any object() const { return object_.get(); }
    void setObject(std::any object) { object_.set(std::move(object)); }
    std::string stringData() const { return stringData_.get(); }
    void setStringData(std::string text) { stringData_.set(std::move(text)); }
    std::string extraData() const { return extraData_.get(); }
    void setExtraData(std::string text) { extraData_.set(std::move(text)); }
    int visualType() const { return visualType_; }
    void setVisualType(int visualType) { visualType_ = visualType; }
    std::shared_ptr<Contact> contact() const { return contact_.get(); }
    void setContact(std::shared_ptr<Contact> contact) { contact_.set(std::move(contact)); }

private:
    LockedField<std::any> object_;
    LockedField<std::string> stringData_;
    LockedField<std::string> extraData_;
    std::atomic<int> visualType_;
    LockedField<std::shared_ptr<Contact>> contact_;
};

// An incoming text alert; ts in seconds since 1970.
class CallAlertEvent : public Event {
public:
    // The name comes before the author here, while the fields below are declared the other way
    // round. Both are strings, so the compiler does not notice a swap.
    CallAlertEvent(double ts, std::string message, std::string name, std::string author, int level,
                   std::string historyId)
        : Event(EVENT_CALL_ALERT),
          message_(std::move(message)),
          author_(std::move(author)),
          name_(std::move(name)),
          historyId_(std::move(historyId)),
          level_(level),
          ts_(ts) {}
    static std::shared_ptr<CallAlertEvent> initWithTimestamp(double ts, std::string message, std::string name,
                                                             std::string author, int level, std::string historyId) {
        return std::make_shared<CallAlertEvent>(ts, std::move(message), std::move(name), std::move(author), level,
                                                std::move(historyId));
    }

    std::string message() const { return message_.get(); }
    void setMessage(std::string message) { message_.set(std::move(message)); }
    std::string author() const { return author_.get(); }
    void setAuthor(std::string author) { author_.set(std::move(author)); }
    std::string name() const { return name_.get(); }
    void setName(std::string name) { name_.set(std::move(name)); }
    std::string historyId() const { return historyId_.get(); }
    void setHistoryId(std::string historyId) { historyId_.set(std::move(historyId)); }
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    // A double keeps fractions of a second; for present-day times its steps are well below a
    // microsecond.
    double ts() const { return ts_; }
    void setTs(double ts) { ts_ = ts; }

private:
    LockedField<std::string> message_;
    LockedField<std::string> author_;
    LockedField<std::string> name_;
    LockedField<std::string> historyId_;
    std::atomic<int> level_;
    std::atomic<double> ts_;
};

// A service alert to show, with the texts of its two answers.
class ServiceAlertEvent : public Event {
public:
    // The message precedes the title, and all six parameters are strings, so only their position
    // tells them apart.
    ServiceAlertEvent(std::string alertId, std::string message, std::string title, std::string link,
                      std::string positiveResponse, std::string negativeResponse)
        : Event(EVENT_SERVICE_ALERT),
          alertId_(std::move(alertId)),
          message_(std::move(message)),
          title_(std::move(title)),
          link_(std::move(link)),
          positiveResponse_(std::move(positiveResponse)),
          negativeResponse_(std::move(negativeResponse)) {}
    // yesResponse becomes positiveResponse and noResponse becomes negativeResponse; they are the
    // texts of the answers, not flags.
    static std::shared_ptr<ServiceAlertEvent> initWithId(std::string alertId, std::string message, std::string title,
                                                         std::string link, std::string yesResponse,
                                                         std::string noResponse) {
        return std::make_shared<ServiceAlertEvent>(std::move(alertId), std::move(message), std::move(title),
                                                   std::move(link), std::move(yesResponse), std::move(noResponse));
    }

    std::string alertId() const { return alertId_.get(); }
    void setAlertId(std::string alertId) { alertId_.set(std::move(alertId)); }
    std::string message() const { return message_.get(); }
    void setMessage(std::string message) { message_.set(std::move(message)); }
    std::string title() const { return title_.get(); }
    void setTitle(std::string title) { title_.set(std::move(title)); }
    std::string link() const { return link_.get(); }
    void setLink(std::string link) { link_.set(std::move(link)); }
    std::string positiveResponse() const { return positiveResponse_.get(); }
    void setPositiveResponse(std::string text) { positiveResponse_.set(std::move(text)); }
    std::string negativeResponse() const { return negativeResponse_.get(); }
    void setNegativeResponse(std::string text) { negativeResponse_.set(std::move(text)); }

private:
    LockedField<std::string> alertId_;
    LockedField<std::string> message_;
    LockedField<std::string> title_;
    LockedField<std::string> link_;
    LockedField<std::string> positiveResponse_;
    LockedField<std::string> negativeResponse_;
};

// An analytics record for the application shell; dispatch asks to send it now.
class TrackerEvent : public Event {
public:
    // The value and the flag also convert into each other silently, so keep the number before the
    // bool.
    TrackerEvent(std::string category, std::string action, std::string label, double value, bool dispatch)
        : Event(EVENT_TRACKER),
          category_(std::move(category)),
          action_(std::move(action)),
          label_(std::move(label)),
          value_(value),
          dispatch_(dispatch) {}
    static std::shared_ptr<TrackerEvent> initWithCategory(std::string category, std::string action, std::string label,
                                                          double value, bool dispatch) {
        return std::make_shared<TrackerEvent>(std::move(category), std::move(action), std::move(label), value,
                                              dispatch);
    }
    // Gives an empty label, value 0 and dispatch false, so the record does not ask to be sent at
    // once. Use the full form, or the setters before sending, when any of these matter.
    static std::shared_ptr<TrackerEvent> initWithCategory(std::string category, std::string action) {
        return initWithCategory(std::move(category), std::move(action), std::string(), 0, false);
    }

    std::string category() const { return category_.get(); }
    void setCategory(std::string category) { category_.set(std::move(category)); }
    std::string action() const { return action_.get(); }
    void setAction(std::string action) { action_.set(std::move(action)); }
    std::string label() const { return label_.get(); }
    void setLabel(std::string label) { label_.set(std::move(label)); }
    double value() const { return value_; }
    void setValue(double value) { value_ = value; }
    // Only reads the flag; calling it sends nothing. Acting on it is left to whoever receives the
    // event.
    bool dispatch() const { return dispatch_; }
    void setDispatch(bool dispatch) { dispatch_ = dispatch; }

private:
    LockedField<std::string> category_;
    LockedField<std::string> action_;
    LockedField<std::string> label_;
    std::atomic<double> value_;
    std::atomic<bool> dispatch_;
};

// Messages were shared: their kind and the address of the shared page.
class SharedMessagesEvent : public Event {
public:
    // The message text is not an argument; a sender that has one adds it with setMessage before
    // the event goes out.
    SharedMessagesEvent(int messageType, std::string messageUrl)
        : Event(EVENT_SHARED_MESSAGES), messageType_(messageType), messageUrl_(std::move(messageUrl)) {}
    static std::shared_ptr<SharedMessagesEvent> initWithMessageType(int messageType, std::string url) {
        return std::make_shared<SharedMessagesEvent>(messageType, std::move(url));
    }

    // This is the kind of the shared messages, separate from type(), which the constructor sets to
    // EVENT_SHARED_MESSAGES.
    int messageType() const { return messageType_; }
    void setMessageType(int messageType) { messageType_ = messageType; }
    std::string messageUrl() const { return messageUrl_.get(); }
    void setMessageUrl(std::string url) { messageUrl_.set(std::move(url)); }
    std::string message() const { return message_.get(); }
    void setMessage(std::string message) { message_.set(std::move(message)); }

private:
    std::atomic<int> messageType_;
    LockedField<std::string> messageUrl_;
    LockedField<std::string> message_;
};

// A Bluetooth LE button event: the button layer's kind and its data.
class BlueToothLeEvent : public Event {
public:
    // The kind is passed through unchecked and the data stays an std::any, so a listener reads the
    // kind first and then casts to the exact type that the button layer stored for it.
    BlueToothLeEvent(int bluetoothLeEventType, std::any bluetoothLeData)
        : Event(EVENT_BLUETOOTHLE_EVENT),
          bluetoothLeEventType_(bluetoothLeEventType),
          bluetoothLeData_(std::move(bluetoothLeData)) {}
    // Takes the button layer's kind, not an event number: with kind 2, type() is
    // EVENT_BLUETOOTHLE_EVENT and bluetoothLeEventType() is 2.
    static std::shared_ptr<BlueToothLeEvent> initWithType(int bluetoothLeEventType, std::any data) {
        return std::make_shared<BlueToothLeEvent>(bluetoothLeEventType, std::move(data));
    }

    int bluetoothLeEventType() const { return bluetoothLeEventType_; }
    void setBluetoothLeEventType(int type) { bluetoothLeEventType_ = type; }
    std::any bluetoothLeData() const { return bluetoothLeData_.get(); }
    void setBluetoothLeData(std::any data) { bluetoothLeData_.set(std::move(data)); }

private:
    std::atomic<int> bluetoothLeEventType_;
    LockedField<std::any> bluetoothLeData_;
};

}  // namespace tovik
