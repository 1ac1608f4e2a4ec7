// The entry point's message records and the basic suite that comes with
// every message.
#pragma once

#include "AITypes.h"

// Caller and selector strings of the messages the host sends.
#define kSPAccessCaller "SP Access"
#define kSPAccessUnloadSelector "Unload"
#define kSPAccessReloadSelector "Reload"
#define kSPInterfaceCaller "SP Interface"
#define kSPInterfaceStartupSelector "Startup"
#define kSPInterfaceAboutSelector "About"
#define kSPInterfaceShutdownSelector "Shutdown"
#define kCallerAIMenu "AI Menu"
#define kSelectorAIGoMenuItem "AI Go"
#define kSelectorAIUpdateMenuItem "AI Update"
#define kCallerAINotify "AI Notifier"
#define kSelectorAINotify "AI Notify"

#define kAIApplicationStartedNotifier "AI Application Started Notifier"
#define kAIApplicationShutdownNotifier "AI Application Shutdown Notifier"
#define kAIUIBrightnessChangedNotifier "AI UI Brightness Changed Notifier"

#define kSPBasicSuite "SP Basic Suite"

// The host's basic suite. Acquired suites stay valid until released by the
// same name and version; blocks are the host's memory, freed by FreeBlock.
struct SPBasicSuite {
    // Writes the suite's function table into *suite and counts a reference.
    // A name or version the host does not offer answers non-zero and writes nothing.
    SPErr (*AcquireSuite)(const char* name, ai::int32 version, const void** suite);
    // Drops one reference; non-zero when the suite was not held.
    SPErr (*ReleaseSuite)(const char* name, ai::int32 version);
    // Non-zero when the two C strings are equal.
    SPBoolean (*IsEqual)(const char* a, const char* b);
    SPErr (*AllocateBlock)(size_t size, void** block);
    SPErr (*FreeBlock)(void* block);
    SPErr (*ReallocateBlock)(void* block, size_t newSize, void** newBlock);
    SPErr (*Undefined)();
};

// Common head of every message. `globals` is the slot the host keeps for the
// plug-in across unload and reload.
struct SPMessageData {
    ai::int32 SPCheck;  // kSPValidSPMessageData
    SPPluginRef self;
    void* globals;
    SPBasicSuite* basic;
    void* reserved;
};
enum : ai::int32 { kSPValidSPMessageData = 0x53504D44 };  // 'SPMD'

struct SPInterfaceMessage {
    SPMessageData d;
};

struct SPAccessMessage {
    SPMessageData d;
};

struct AIMenuMessage {
    SPMessageData d;
    AIMenuItemHandle menuItem;
};

struct AINotifierMessage {
    SPMessageData d;
    AINotifierHandle notifier;
    const char* type;
    void* notifyData;
};

// The plug-in's single entry point.
typedef ASErr (*PluginMainProc)(const char* caller, const char* selector, void* message);
