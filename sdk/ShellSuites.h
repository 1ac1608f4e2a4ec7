// The host suites the shell and the panel use, one struct per layout.
// Version numbers are the ones each host generation offers; a struct used for
// several versions lists them all.
#pragma once

#include "AITypes.h"
#include "AIWrappers.h"
#include "../win/QxWindows.h"

#define kAINotifierSuite "AI Notifier Suite"
#define kSPBlocksSuite "SP Blocks Suite"
#define kAIUnicodeStringSuite "AI Unicode String Suite"
#define kAIMenuSuite "AI Menu Suite"
#define kAIUserSuite "AI User Suite"
#define kSPPluginsSuite "SP Plug-ins Suite"
#define kAIAppContextSuite "AI Context Suite"
#define kSPAccessSuite "SP Access Suite"
#define kAIDataFilterSuite "AI Data Filter Suite"
#define kAIPanelSuite "AI Panel Suite"
#define kAIUIThemeSuite "AI User Interface Theme Suite"

// "AI Notifier Suite", versions 3 and 4.
struct AINotifierSuite {
    // Registers `plugin` for notifications of `type`; *notifier receives the
    // registration handle that later arrives in AINotifierMessage::notifier.
    AIErr (*AddNotifier)(SPPluginRef plugin, const char* name, const char* type,
                         AINotifierHandle* notifier);
};

// "SP Blocks Suite", version 2. The SDK's block allocator sits on it.
struct SPBlocksSuite {
    SPErr (*AllocateBlock)(size_t size, const char* debug, void** block);
    SPErr (*FreeBlock)(void* block);
    SPErr (*ReallocateBlock)(void* block, size_t newSize, const char* debug, void** newBlock);
};

enum : ai::int32 { kAIPlatformCharacterEncoding = 0, kAIUTF8CharacterEncoding = 1 };

// "AI Unicode String Suite", versions 7 and 8. Used only by ai::UnicodeString.
struct AIUnicodeStringSuite {
    // Makes a host string from `length` bytes of `text` in `encoding`.
    AIErr (*Initialize)(AIUnicodeStringRef* out, const char* text, size_t length,
                        ai::int32 encoding);
    AIErr (*Copy)(AIUnicodeStringRef src, AIUnicodeStringRef* out);
    AIErr (*Dispose)(AIUnicodeStringRef str);
    // Writes up to `capacity` bytes of UTF-8 (no terminator) and the full length.
    AIErr (*GetUTF8)(AIUnicodeStringRef str, char* buffer, size_t capacity, size_t* length);
};

// The item data handed to AddMenuItem.
struct AIPlatformAddMenuItemDataUS {
    const char* groupName;
    ai::UnicodeString itemText;
};
typedef ai::int32 AIMenuItemOption;

// "AI Menu Suite", versions 10 and 11.
struct AIMenuSuite {
    AIErr (*AddMenuItem)(SPPluginRef plugin, const char* name,
                         const AIPlatformAddMenuItemDataUS* data, AIMenuItemOption options,
                         AIMenuItemHandle* menuItem);
    AIErr (*CheckItem)(AIMenuItemHandle menuItem, AIBoolean checked);
};

// "AI User Suite", versions 10 and 11: the modal message alert comes first.
struct AIUserSuite10 {
    AIErr (*MessageAlert)(const ai::UnicodeString& text);
    AIErr (*WarningAlert)(const ai::UnicodeString& text);
};
typedef AIUserSuite10 AIUserSuite11;

// "AI User Suite", version 12: a warning alert took the first place and the
// message alert moved to the second.
struct AIUserSuite12 {
    AIErr (*WarningAlert)(const ai::UnicodeString& text);
    AIErr (*MessageAlert)(const ai::UnicodeString& text);
};

// "SP Plug-ins Suite", versions 4 and 6. Acquired, never called.
struct SPPluginsSuite {
    SPErr (*GetPluginName)(SPPluginRef plugin, const char** name);
};

// "AI Context Suite", versions 6 and 7. Every push is balanced by a pop.
struct AIAppContextSuite {
    AIErr (*PushAppContext)(SPPluginRef plugin, AIAppContextHandle* context);
    AIErr (*PopAppContext)(AIAppContextHandle context);
};

// "SP Access Suite", version 3. A held reference keeps the plug-in loaded.
struct SPAccessSuite {
    SPErr (*AcquirePlugin)(SPPluginRef plugin, SPAccessRef* access);
    // Non-zero for a null or no longer held reference.
    SPErr (*ReleasePlugin)(SPAccessRef access);
};

// "AI Data Filter Suite", versions 7 and 8: reading the plug-in's own resources.
struct AIDataFilterSuite {
    // Finds the resource by type and name (name compared without case; id
    // ignored). Missing: non-zero, *filter stays as it was.
    AIErr (*NewResourceDataFilter)(SPPluginRef plugin, ai::int32 type, ai::int32 id,
                                   const char* name, AIDataFilter** filter);
    // Opens `next` (a null `prev` starts a new chain).
    AIErr (*LinkDataFilter)(AIDataFilter* prev, AIDataFilter* next);
    // Reads up to *count bytes; *count becomes what was read (0 at the end).
    AIErr (*ReadDataFilter)(AIDataFilter* filter, char* store, size_t* count);
    // Closes and frees the filter; a null filter answers non-zero.
    AIErr (*UnlinkDataFilter)(AIDataFilter* next, AIDataFilter** prev);
};

// Lists handed to the panel's icon calls: an element count and a block of
// elements allocated with ai::SPAlloc by the caller.
struct AIPanelPngList {
    ai::uint64 count;
    const ai::uint8** items;  // PNG bytes
};
struct AIPanelSizeList {
    ai::uint64 count;
    const ai::uint32* items;  // byte sizes
};
struct AIPanelIdList {
    ai::uint64 count;
    const ai::int32* items;  // icon resource numbers
};

typedef HWND AIPanelPlatformWindow;
typedef void* AIPanelFlyoutMenuRef;
typedef void* AIPanelUserData;

// The panel calls that every layout shares, in this order, followed by the
// layout's own icon call.
#define QX_AI_PANEL_SUITE_COMMON                                                               \
    AIErr (*Create)(SPPluginRef plugin, const ai::UnicodeString& id,                           \
                    const ai::UnicodeString& title, ai::int32 stateCount, const AISize& minSize, \
                    ai::int32 options, AIPanelFlyoutMenuRef menu, AIPanelUserData userData,     \
                    AIPanelRef* panel);                                                         \
    AIErr (*Destroy)(AIPanelRef panel);                                                         \
    AIErr (*GetPlatformWindow)(AIPanelRef panel, AIPanelPlatformWindow* window);                \
    AIErr (*Show)(AIPanelRef panel, bool show);                                                 \
    AIErr (*IsShown)(AIPanelRef panel, ai::int32* shown);                                      \
    /* Applies the size; the host may write back the size it actually gave. */                  \
    AIErr (*SetSize)(AIPanelRef panel, AISize& size);

// "AI Panel Suite", version 1: one PNG picture for the dark and one for the
// light interface.
struct AIPanelSuite1 {
    QX_AI_PANEL_SUITE_COMMON
    AIErr (*SetIcon)(AIPanelRef panel, const ai::uint8* darkPng, ai::uint32 darkSize,
                     const ai::uint8* lightPng, ai::uint32 lightSize);
};

// "AI Panel Suite", version 2 as the CC 17 hosts offer it: lists of PNG
// pictures (1x, 2x) with their sizes for each interface.
struct AIPanelSuite2_CC17 {
    QX_AI_PANEL_SUITE_COMMON
    AIErr (*SetIconsPNG)(AIPanelRef panel, const AIPanelPngList& darkPngs,
                         const AIPanelSizeList& darkSizes, const AIPanelPngList& lightPngs,
                         const AIPanelSizeList& lightSizes);
};

// "AI Panel Suite", version 2 as the CC 2014 and later hosts offer it: icon
// resource numbers for the normal and the rollover state.
struct AIPanelSuite2_CC2014 {
    QX_AI_PANEL_SUITE_COMMON
    AIErr (*SetIconsById)(AIPanelRef panel, const AIPanelIdList& normal,
                          const AIPanelIdList& rollover);
};

// An interface colour, components 0..1.
struct AIUIColor {
    AIReal alpha, red, green, blue;
};

// "AI User Interface Theme Suite", versions 1 and 2.
struct AIUIThemeSuite {
    // The interface brightness value; 0 is the darkest interface.
    ai::int32 (*GetUIBrightness)();
    // Fills *color with the interface colour of that element and state.
    AIErr (*GetUIColor)(ai::int32 element, ai::int32 state, AIUIColor* color);
};
