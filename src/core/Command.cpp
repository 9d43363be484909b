// Command lines: tokenizing, registry lookups, the two-line queue and the deferred line.
#include "core/Command.h"
#include "core/NameList.h"
#include "core/Report.h"

#include <cstring>

namespace
{
// A separator is a byte of signed value 32 or less (blanks, control bytes and every
// byte of 0x80 or above) other than the terminator, or a ";".
bool IsSeparator(char c) { return c != 0 && (static_cast<signed char>(c) <= 32 || c == ';'); }
} // namespace

// The token is built in m_token, which RestOfLine shares, so the returned pointer holds its text
// only until the next call of either. The cursor stops on the byte that ended the token: from "
// a;b" the first call gives "a" and leaves ";b".
const char* CCommand::NextToken(const char** cursor)
{
    m_token[0] = 0;
    if (!cursor || !*cursor)
        return m_token;
    const char* p = *cursor;
    while (IsSeparator(*p))
        ++p;
    int length = 0;
    while (*p && !IsSeparator(*p) && length < kTokenSize)
        m_token[length++] = *p++;
    *cursor = p;
    // A word that reaches kTokenSize bytes gives an empty token, not a cut one, so a shortened
    // word is never looked up as a command.
    if (length >= kTokenSize)
        length = 0;
    m_token[length] = 0;
    return m_token;
}

// Separators are kept: after NextToken the text still begins with the blank or ";" that ended the
// token.
const char* CCommand::RestOfLine(const char** cursor)
{
    m_token[0] = 0;
    if (!cursor || !*cursor)
        return m_token;
    size_t length = strlen(*cursor);
    if (length < size_t(kTokenSize))
        memcpy(m_token, *cursor, length + 1);
    *cursor += length;
    return m_token;
}

bool CCommand::Register(const char* name, CommandHandlerFn handler)
{
    // Building the key stores the name, while Unregister and Execute use Find, which does not.
    handle_str<0> key(name);
    if (key.empty() || !handler)
        return false;
    // A name already taken keeps its first handler. This is tested before the full check, so a
    // duplicate is refused without a report.
    if (m_registry.find(key) != quib::null_index)
        return false;
    if (m_registry.full())
    {
        ReportError("CCommand::Register(): all %d command names taken, \"%s\" not stored\n", kMaxNames, name);
        return false;
    }
    return m_registry.insert(key, handler) != quib::null_index;
}

bool CCommand::Unregister(const char* name)
{
    handle_str<0> key = handle_str<0>::Find(name);
    if (key.empty())
        return false;
    return m_registry.erase(key);
}

// Handler and loop share one cursor, so a handler must read all its arguments. In "a 1;b", a
// handler of "a" that leaves "1" unread makes "1" the next command name, and if that is unknown
// "b" never runs.
bool CCommand::Execute(const char* line)
{
    if (!line)
        return true;
    const char* cursor = line;
    while (*cursor)
    {
        // Look the name up without storing it: lines carry outside text, and unknown
        // words must not fill the never-cleared name pool.
        const char* token = NextToken(&cursor);
        handle_str<0> name = handle_str<0>::Find(token);
        uint32_t index = name.empty() ? quib::null_index : m_registry.find(name);
        if (index == quib::null_index)
        {
            // The empty token after trailing separators ends a line without a word.
            if (token[0])
                ReportError("CCommand::Execute(): unknown command \"%s\"; the rest of the line is not run\n",
                            token);
            return false;
        }
        m_registry.value(index)(&cursor);
        // A null cursor is the handler's way to end the line, and it must be tested before the
        // loop condition reads through it.
        if (!cursor)
            return true;
    }
    return true;
}

bool CCommand::Queue(const char* line)
{
    if (!line || !*line || strcmp(line, " ") == 0)
        return false;
    if (m_iQueued >= kQueueSize)
    {
        ReportError("CCommand::Queue(): queue full, line dropped: \"%s\"\n", line);
        return false;
    }
    // Stored before the length test, so that the report can show the text as it was cut. A cut
    // line still counts as queued.
    m_queue[m_iQueued++] = line;
    const size_t length = strlen(line);
    if (length >= size_t(kLineSize))
        ReportError("CCommand::Queue(): line of %d characters cut to its first %d: \"%s\"\n", int(length),
                    kLineSize - 1, m_queue[m_iQueued - 1].c_str());
    return true;
}

// There is one slot, and a line already waiting in it is kept over the new one. An empty line
// returns true but leaves the slot free.
bool CCommand::Defer(const char* line)
{
    if (!line || !m_deferred.empty())
        return false;
    m_deferred = line;
    const size_t length = strlen(line);
    if (length >= size_t(kLineSize))
        ReportError("CCommand::Defer(): line of %d characters cut to its first %d: \"%s\"\n", int(length),
                    kLineSize - 1, m_deferred.c_str());
    return true;
}

// Closes the gap by moving later lines down, which keeps them oldest first. The position must be
// below m_iQueued, as it is not checked here. The last slot keeps its old text, hidden by the
// count.
void CCommand::RemoveQueued(int position)
{
    for (int i = position; i + 1 < m_iQueued; ++i)
        m_queue[i] = m_queue[i + 1].c_str();
    --m_iQueued;
}

void CCommand::PopOldest(quib::string_vs<kLineSize>& out)
{
    out = m_queue[0].c_str();
    RemoveQueued(0);
}

void CCommand::Update()
{
    if (!m_deferred.empty())
    {
        quib::string_vs<kLineSize> line;
        line = m_deferred.c_str();
        // Emptied before the line runs, so that its handler can defer again. The slot is looked at
        // once per update, so that new line waits for the next one.
        m_deferred = "";
        Execute(line.c_str());
    }
    // The count is read again on each pass, so lines queued by handlers run in this same update.
    // Each line is taken out first, which frees its slot for them.
    while (m_iQueued > 0)
    {
        quib::string_vs<kLineSize> line;
        PopOldest(line);
        Execute(line.c_str());
    }
}

// Runs the queued lines that contain text, case-sensitively, and leaves the others in order for
// Update. An empty text matches every line; the deferred line is not looked at.
void CCommand::RunMatching(const char* text)
{
    if (!text)
        return;
    int i = 0;
    while (i < m_iQueued)
    {
        if (!strstr(m_queue[i].c_str(), text))
        {
            ++i;
            continue;
        }
        quib::string_vs<kLineSize> line;
        // The copy is needed because RemoveQueued shifts the next line into this slot, and the
        // handler may queue over it.
        line = m_queue[i].c_str();
        RemoveQueued(i);
        Execute(line.c_str());
        // A handler may have queued lines meanwhile; look again from the oldest.
        i = 0;
    }
}

void CCommand::ClearPending()
{
    m_iQueued = 0;
    m_deferred = "";
}

void CCommand::ListNames(quib::vector_vs<quib::string_vs<80>, 80>& out) const { AppendRegistryNames(m_registry, out); }

CCommand& GetCommand()
{
    static CCommand command;
    return command;
}

bool IsSafeCommandArgument(const char* text)
{
    if (!text || !*text)
        return false;
    for (const char* p = text; *p; ++p)
    {
        // Unsigned, so that bytes of 0x80 and above fail the upper bound whether or not char is
        // signed.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 32 || c >= 127 || c == ';' || c == '"' || c == '\'')
            return false;
    }
    return true;
}

bool BuildCommandLine(char* out, int size, const char* command, const char* const* args, int count)
{
    if (!out || size < 1)
        return false;
    out[0] = 0;
    if (!IsSafeCommandArgument(command))
        return false;
    size_t length = strlen(command);
    if (length + 1 > size_t(size))
        return false;
    memcpy(out, command, length + 1);
    for (int i = 0; i < count; ++i)
    {
        const char* arg = args ? args[i] : nullptr;
        if (!IsSafeCommandArgument(arg))
        {
            ReportError("BuildCommandLine(): unsafe argument refused for \"%s\"\n", command);
            out[0] = 0;
            return false;
        }
        size_t argLength = strlen(arg);
        // Counts the blank, the argument and the terminator. With "ab" in out and "cde" to add, 2
        // + 1 + 3 + 1 = 7 bytes are needed, and length becomes 6.
        if (length + 1 + argLength + 1 > size_t(size))
        {
            // Earlier arguments are already in out, so it is emptied rather than left as a shorter
            // line that could be run.
            out[0] = 0;
            return false;
        }
        out[length] = ' ';
        memcpy(out + length + 1, arg, argLength + 1);
        length += 1 + argLength;
    }
    return true;
}
