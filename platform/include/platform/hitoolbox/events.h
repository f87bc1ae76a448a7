// Carbon events of the headless platform: events, targets, handlers, the
// main event queue and its pump.
//
// Dispatch order (the one place it is fixed): an event sent to a control's
// target goes to the control's handlers, then to those of each embedder up
// to the root control, then the window's, then the application's. Within one
// target the handler installed last is called first. A handler returns 0
// (handled: dispatch stops) or eventNotHandledErr (-9874: dispatch goes on);
// any other status also stops dispatch and is the result.
//
// A click on a visible control (platform/testing.h) runs:
//   1. {'cntl', 13} control click (direct object: the control) is sent to the
//      control's target, also when the control is disabled or inactive;
//   2. when not handled: a control that is enabled and active tracks the
//      click with its default behaviour (a check box toggles; a radio button
//      turns on, its siblings off, and its radio group's value becomes its
//      1-based index; a pop-up takes the chosen item as value; an edit field
//      takes the focus), and gives a part code (0 for a disabled or inactive
//      control and for kinds that cannot be hit: then it ends here);
//   3. {'cntl', 1} control hit (direct object, part code) is sent;
//   4. when not handled and the control has a command:
//      {'cmds', 1} with an HICommand {attributes 0x1, the command, the
//      pop-up's menu and the chosen item (0 for other kinds)} is sent to the
//      control's target.
// A radio group takes the clicks on its radio buttons: the events of a click
// on a button of a group name the group and go to its target, and the
// command is the group's; the tracking turns the clicked button on.
//
// Threads: events are created, filled and posted on any thread; the main
// queue is thread-safe. Handlers run only on the thread that pumps the
// queue (the dialog's thread). Posting wakes the main run loop, and so does
// signalling any of its run-loop sources, which ends the pump's wait.
#pragma once

#include "platform/corefoundation.h"
#include "platform/quickdraw.h"

extern "C" {

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventQueueRef* EventQueueRef;
typedef struct OpaqueControlRef* ControlRef;
typedef struct OpaqueMenuRef* MenuRef;

typedef double EventTime;  // seconds
typedef EventTime EventTimeout;
typedef UInt32 EventAttributes;
typedef OSType EventParamName;
typedef OSType EventParamType;
typedef SInt16 EventPriority;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuCommand;

#define kEventDurationSecond 1.0
#define kEventDurationMillisecond (1.0 / 1000.0)
#define kEventDurationNoWait 0.0
#define kEventDurationForever (-1.0)

enum {
  eventAlreadyPostedErr = -9860,
  eventClassInvalidErr = -9862,
  eventInternalErr = -9868,
  eventParameterNotFoundErr = -9870,
  eventHandlerAlreadyInstalledErr = -9872,
  eventNotHandledErr = -9874,
  eventLoopTimedOutErr = -9875,
  eventLoopQuitErr = -9876,
  errAECoercionFail = -1700
};

enum { kEventAttributeNone = 0, kEventAttributeUserEvent = 1 };
enum { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };

// Event classes and kinds used by the system.
enum : UInt32 {
  kEventClassCommand = FOUR_CHAR_CODE("cmds"),
  kEventClassControl = FOUR_CHAR_CODE("cntl"),
  kEventClassWindow = FOUR_CHAR_CODE("wind"),
  kEventClassTextInput = FOUR_CHAR_CODE("text"),
  kEventClassKeyboard = FOUR_CHAR_CODE("keyb"),
  kEventClassMouse = FOUR_CHAR_CODE("mous"),
};
enum {
  kEventCommandProcess = 1,
  kEventControlHit = 1,
  kEventControlClick = 13,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventTextInputUnicodeForKeyEvent = 2,
  kEventRawKeyDown = 1
};

// Parameter names and types.
enum : UInt32 {
  kEventParamDirectObject = FOUR_CHAR_CODE("----"),
  kEventParamPostTarget = FOUR_CHAR_CODE("ptrg"),
  kEventParamControlPart = FOUR_CHAR_CODE("cprt"),
  kEventParamMouseLocation = FOUR_CHAR_CODE("mloc"),
  kEventParamKeyModifiers = FOUR_CHAR_CODE("kmod"),
  kEventParamKeyMacCharCodes = FOUR_CHAR_CODE("kchr"),
  kEventParamTextInputSendText = FOUR_CHAR_CODE("tstx"),
  kEventParamTextInputSendKeyboardEvent = FOUR_CHAR_CODE("tske"),
  typeWildCard = FOUR_CHAR_CODE("****"),
  typeHICommand = FOUR_CHAR_CODE("hcmd"),
  typeControlRef = FOUR_CHAR_CODE("ctrl"),
  typeWindowRef = FOUR_CHAR_CODE("wind"),
  typeEventTargetRef = FOUR_CHAR_CODE("etrg"),
  typeEventRef = FOUR_CHAR_CODE("evnt"),
  typeUInt32 = FOUR_CHAR_CODE("magn"),
  typeSInt32 = FOUR_CHAR_CODE("long"),
  typeSInt16 = FOUR_CHAR_CODE("shor"),
  typeControlPartCode = FOUR_CHAR_CODE("cprt"),
  typeQDPoint = FOUR_CHAR_CODE("QDpt"),
  typeChar = FOUR_CHAR_CODE("TEXT"),
  typeUnicodeText = FOUR_CHAR_CODE("utxt"),
};

// Key modifiers (kEventParamKeyModifiers).
enum { cmdKey = 0x100, shiftKey = 0x200, alphaLock = 0x400, optionKey = 0x800, controlKey = 0x1000 };

// The character codes of the keys that type no character.
enum : UniChar {
  kHomeCharCode = 1,
  kEnterCharCode = 3,
  kEndCharCode = 4,
  kBackspaceCharCode = 8,
  kTabCharCode = 9,
  kPageUpCharCode = 11,
  kPageDownCharCode = 12,
  kReturnCharCode = 13,
  kEscapeCharCode = 27,
  kLeftArrowCharCode = 28,
  kRightArrowCharCode = 29,
  kUpArrowCharCode = 30,
  kDownArrowCharCode = 31,
  kDeleteCharCode = 127,
};

// Command records. Commands from controls carry attributes 0x1.
enum { kHICommandFromMenuItem = 0x1, kHICommandFromControl = 0x1 };
enum : UInt32 {
  kHICommandOK = FOUR_CHAR_CODE("ok  "),
  kHICommandCancel = FOUR_CHAR_CODE("not!"),
  kHICommandPaste = FOUR_CHAR_CODE("past"),
};
typedef struct HICommand {
  UInt32 attributes;
  UInt32 commandID;
  struct {
    MenuRef menuRef;
    MenuItemIndex menuItemIndex;
  } menu;
} HICommand;

typedef struct EventTypeSpec {
  UInt32 eventClass;
  UInt32 eventKind;
} EventTypeSpec;
#define GetEventTypeCount(t) ((UInt32)(sizeof(t) / sizeof(EventTypeSpec)))

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef call, EventRef event, void* userData);
typedef EventHandlerProcPtr EventHandlerUPP;
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc);
void DisposeEventHandlerUPP(EventHandlerUPP upp);

// Events. CreateEvent returns an event with one reference; the queue keeps
// its own reference to a posted event.
OSStatus CreateEvent(CFAllocatorRef allocator, UInt32 eventClass, UInt32 kind, EventTime when,
                     EventAttributes flags, EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);
EventAttributes GetEventAttributes(EventRef event);
// Seconds since an arbitrary start, monotonic.
EventTime GetCurrentEventTime(void);

// Parameters are copied in. An event parameter (typeEventRef) is retained
// by the event. GetEventParameter needs the stored type or typeWildCard
// (errAECoercionFail otherwise); it copies at most bufferSize bytes and
// reports the stored size; eventParameterNotFoundErr when absent.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size,
                           const void* data);
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, UInt32 bufferSize, UInt32* outActualSize,
                           void* outData);

// Targets and handlers. A handler stays installed until it is removed or its
// target is disposed of; removing it after its target was disposed of is
// harmless (paramErr). Handlers may be installed and removed, and targets
// disposed of, from inside a handler.
EventTargetRef GetApplicationEventTarget(void);
EventTargetRef GetControlEventTarget(ControlRef control);
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef handler);
// Dispatches on the calling thread (see the order above).
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);

// The main queue. An event is dispatched to its post target
// (kEventParamPostTarget) when it has one, else to the application.
// Higher priorities are dispatched first, in posting order within one
// priority. Safe from any thread.
EventQueueRef GetMainEventQueue(void);
EventQueueRef GetCurrentEventQueue(void);
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
// Dispatches queued events on the calling thread and repaints what hiding
// controls uncovered, until the timeout has passed (kEventDurationNoWait:
// only what is queued now). Returns eventLoopTimedOutErr.
OSStatus RunCurrentEventLoop(EventTimeout timeout);

}  // extern "C"
