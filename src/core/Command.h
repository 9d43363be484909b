// The console command registry: ";"- or blank-separated command lines whose first
// token names a registered handler, run at once, queued for the next update, or
// deferred by one update. Handlers read their own arguments from the line cursor.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/map.h"
#include "quib/string.h"
#include "quib/vector.h"

// A handler takes the line cursor; it reads its arguments with NextToken / RestOfLine
// and may set the cursor to null to end the line.
using CommandHandlerFn = void (*)(const char** cursor);

class ICommandUI
{
  public:
    virtual ~ICommandUI() = default;
    virtual void Update() = 0;
    virtual void RunMatching(const char* text) = 0;
    virtual const char* NextToken(const char** cursor) = 0;
    virtual const char* RestOfLine(const char** cursor) = 0;
    virtual bool Register(const char* name, CommandHandlerFn handler) = 0;
    virtual bool Unregister(const char* name) = 0;
    virtual bool Execute(const char* line) = 0;
    virtual bool Queue(const char* line) = 0;
    virtual bool Defer(const char* line) = 0;
    virtual int GetCount() const = 0;
    virtual void ListNames(quib::vector_vs<quib::string_vs<80>, 80>& out) const = 0;
};

class CCommand : public ICommandUI
{
  public:
    static constexpr int kMaxNames = 80;
    static constexpr int kQueueSize = 2;
    static constexpr int kLineSize = 128;
    static constexpr int kTokenSize = 512;

    void Update() override;
    void RunMatching(const char* text) override;
    const char* NextToken(const char** cursor) override;
    const char* RestOfLine(const char** cursor) override;
    bool Register(const char* name, CommandHandlerFn handler) override;
    bool Unregister(const char* name) override;
    bool Execute(const char* line) override;
    bool Queue(const char* line) override;
    bool Defer(const char* line) override;
    int GetCount() const override { return m_registry.size(); }
    void ListNames(quib::vector_vs<quib::string_vs<80>, 80>& out) const override;

    int GetQueuedCount() const { return m_iQueued; }
    bool HasDeferred() const { return !m_deferred.empty(); }
    // Forgets every queued and deferred line (a new session starts clean).
    void ClearPending();

  private:
    // Takes the oldest queued line out into the caller's buffer.
    void PopOldest(quib::string_vs<kLineSize>& out);
    void RemoveQueued(int position);

    quib::map_os<handle_str<0>, CommandHandlerFn, kMaxNames> m_registry;
    quib::string_vs<kLineSize> m_queue[kQueueSize];
    int m_iQueued = 0;
    quib::string_vs<kLineSize> m_deferred;
    char m_token[kTokenSize + 1] = {};
};

CCommand& GetCommand();

// True when a text may stand as one argument of a command line: not empty and free of
// separators (blanks, ";"), quotes and control or non-ASCII bytes, so it cannot add
// commands or arguments to the line it is put into.
bool IsSafeCommandArgument(const char* text);

// Writes "command arg arg ..." into out. Refuses (false, out empty) when an argument
// is not safe or the line does not fit. Every command line that carries outside text
// (zone names, saved names, network text) is built with this.
bool BuildCommandLine(char* out, int size, const char* command, const char* const* args, int count);

template <int N, class... A> bool BuildCommandLine(char (&out)[N], const char* command, A... args)
{
    const char* list[] = {args..., nullptr};
    return BuildCommandLine(out, N, command, list, int(sizeof...(A)));
}
