// The entry point: every host message arrives here, inside one opening and
// one closing of the shell's suite bracket.
#include <exception>
#include <new>

#include "../panel/PanelWindow.h"
#include "MenuNotifiers.h"
#include "Shell.h"

namespace {

// The host error code an exception stands for; never 0, since the message failed.
ASErr CodeOfCurrentException() {
    try {
        throw;
    } catch (const ai::Error& e) {
        return e.Code() != kNoErr ? e.Code() : kCantHappenErr;
    } catch (const std::bad_alloc&) {
        return kOutOfMemoryErr;
    } catch (int code) {  // the operations' own failures
        return code != 0 ? code : kCantHappenErr;
    } catch (...) {
        return kCantHappenErr;
    }
}

ASErr Startup(SPInterfaceMessage* message) {
    ASErr e = gsSPBasic->AllocateBlock(sizeof(Globals), reinterpret_cast<void**>(&g));
    if (e != kNoErr) return e;
    // Every word starts null, the window procedure too: a stale one would be
    // put back on the panel window at shut-down.
    g = new (g) Globals{};

    // The menu's code does not decide the answer; the notifiers' does. An
    // exception ends start-up with what was answered so far.
    ASErr answer = kNoErr;
    try {
        answer = AddMenu(message);
        answer = AddNotifiers(message);
    } catch (...) {
    }
    return answer;
}

ASErr Shutdown(SPInterfaceMessage* message) {
    // A panel window still running our procedure would read the block after
    // it is freed: it gets its own procedure back first.
    RestorePanelWindowProc();
    if (g) gsSPBasic->FreeBlock(g);
    g = nullptr;
    message->d.globals = nullptr;
    return kNoErr;
}

ASErr Dispatch(const char* caller, const char* selector, void* message) {
    auto same = [](const char* a, const char* b) { return gsSPBasic->IsEqual(a, b) != 0; };
    if (same(caller, kSPInterfaceCaller)) {
        auto* m = static_cast<SPInterfaceMessage*>(message);
        if (same(selector, kSPInterfaceStartupSelector)) return Startup(m);
        if (same(selector, kSPInterfaceAboutSelector)) return kNoErr;
        if (same(selector, kSPInterfaceShutdownSelector)) return Shutdown(m);
        return kNoErr;
    }
    if (same(caller, kCallerAIMenu)) {
        auto* m = static_cast<AIMenuMessage*>(message);
        if (same(selector, kSelectorAIGoMenuItem)) return GoMenuItem(m);
        if (same(selector, kSelectorAIUpdateMenuItem)) return UpdateMenuItem(m);
        return kNoErr;
    }
    if (same(caller, kCallerAINotify) && same(selector, kSelectorAINotify))
        return GoNotifier(static_cast<AINotifierMessage*>(message));
    return kNoErr;
}

}  // namespace

extern "C" QX_EXPORT ASErr PluginMain(const char* caller, const char* selector, void* message) {
    auto* data = static_cast<SPMessageData*>(message);
    if (!data || !data->basic || !caller || !selector) return kBadParameterErr;
    gsSPBasic = data->basic;
    gPluginRef = data->self;

    // Nothing C++ may reach the host: an exception becomes a failed message,
    // with every bracket opened below this point closed again.
    SBracketDepths depths = BracketDepthsNow();
    try {
        if (gsSPBasic->IsEqual(caller, kSPAccessCaller)) {
            if (gsSPBasic->IsEqual(selector, kSPAccessUnloadSelector)) {
                data->globals = g;
            } else if (gsSPBasic->IsEqual(selector, kSPAccessReloadSelector)) {
                g = static_cast<Globals*>(data->globals);
                gAcquireCount = 0;
                depths.shell = 0;
            }
        }

        ASErr e = AcquireSuites();
        if (e != kNoErr) {
            ReleaseSuites();
            return e;
        }
        const ASErr answer = Dispatch(caller, selector, message);
        ReleaseSuites();
        return answer;
    } catch (...) {
        const ASErr answer = CodeOfCurrentException();
        depths.CloseDown();
        return answer;
    }
}
