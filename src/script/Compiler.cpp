// The script compiler: a text cut into lines, each line scanned once into one command
// node, with "if" / "elif" / "else" / "endif" blocks linked through pending next and else
// links. A line that cannot compile, or would overrun a compile table, is dropped.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/Report.h"
#include "script/Interpreter.h"

namespace
{
// Turns script text into linked command nodes, one for each line that calls a native function.
// CompileText() cuts the text in place; CompileLine() scans a line, has CheckCall() match it to a
// native and links the node. A node's successors are unknown when it is made, so it leaves pending
// next and else links tagged with a block, and ResolveLinks() fills them in when a later node
// arrives. BlockResolves() decides which links that node may take. The tables live in m_compile,
// shared by these methods, so one text is compiled at a time.
enum EKind : int32_t
{
    kCall = 0,
    kAssign = 1,
    kIf = 2,
    kElif = 3,
    kElse = 4,
    kEndif = 5,
};
// kBlockIf marks the first branch of an if and is where an endif stops walking up; elif and else
// branches are both kBlockElse. kBlockEnded lets a node after the block take the links still
// pending inside it.
enum EBlockKind : int32_t
{
    kBlockIf = 0,
    kBlockElse = 1,
    kBlockEnded = 2,
};

bool IsOperator(const char* token)
{
    // Tokens are cut at blanks, so an operator counts only when it stands alone: `x == 3` gives
    // three tokens, `x==3` a single one that matches nothing here.
    static const char* const kOperators[] = {"==", "!=", ">", "<", "<=", ">="};
    for (const char* op : kOperators)
        if (strcmp(token, op) == 0) return true;
    return false;
}

bool IsNumericStart(char c)
{
    return c == '-' || (c >= '0' && c <= '9');
}
} // namespace

// Also empties the pending links and the local count, which CompileText() leaves alone: without
// this call they carry over from one text to the next.
void CScriptSystem::ClearCompileState()
{
    m_compile.m_iBlocks = 0;
    m_compile.m_iStack = 0;
    m_compile.m_iNext = 0;
    m_compile.m_iElse = 0;
    m_compile.m_iLocals = 0;
    m_compile.m_bPoolFull = false;
    m_compile.m_pSource = nullptr;
    m_compile.m_iLine = 0;
    m_compile.m_iUnreadLine = 0;
    m_compile.m_pUnreadReason = nullptr;
    m_compile.m_iUnreadCount = 0;
}

void CScriptSystem::CompileText(CScript* script, char* text, const char* separator, const char* source)
{
    if (!script || !text || !separator || !separator[0]) return;
    m_compile.m_pSource = source;
    m_compile.m_iLine = 0;
    m_compile.m_iUnreadLine = 0;
    m_compile.m_pUnreadReason = nullptr;
    m_compile.m_iUnreadCount = 0;
    // The text is compiled with no current instance. The former one is put back at the end, so
    // nothing in between may return early.
    CScriptInstance* saved = m_pCurrent;
    m_pCurrent = nullptr;

    // Owner and activator are entered as ints, so CheckCall() accepts them for the letters 'i' and
    // 'f' but not for 's'.
    if (script->m_symbols.find(quib::pstring_vs(m_pOwnerName)) == quib::null_index)
        script->m_symbols.insert(quib::pstring_vs(m_pOwnerName), {GetOwnerPlaceholder(), kScriptInt});
    if (script->m_symbols.find(quib::pstring_vs(m_pActivatorName)) == quib::null_index)
        script->m_symbols.insert(quib::pstring_vs(m_pActivatorName), {GetActivatorPlaceholder(), kScriptInt});
    // Block 0 is the top level: its own parent, already ended, and never popped, as else, elif and
    // endif need a stack deeper than 1.
    m_compile.m_iBlocks = 1;
    m_compile.m_aBlocks[0] = {0, kBlockEnded};
    m_compile.m_iStack = 1;
    m_compile.m_aiStack[0] = 0;

    // A file's lines end at CR LF or at a bare LF; inline texts keep their separator.
    const bool fileText = strcmp(separator, "\r\n") == 0;
    const size_t separatorLength = strlen(separator);
    char* line = text;
    for (;;)
    {
        char* end = fileText ? strchr(line, '\n') : strstr(line, separator);
        ++m_compile.m_iLine;
        if (!end)
        {
            CompileLine(script, line);
            break;
        }
        // The test against the line's start keeps the look-back inside the line when the newline
        // is its first character.
        if (fileText && end > line && end[-1] == '\r') end[-1] = 0;
        *end = 0;
        CompileLine(script, line);
        line = end + (fileText ? 1 : separatorLength);
    }
    if (m_compile.m_iUnreadCount > 0)
    {
        const char* name = source && source[0] ? source : "(text)";
        if (m_compile.m_iUnreadCount > 1)
            ReportError("Script \"%.255s\" line %d (and %d more) cannot be read: %s; the line is skipped\n",
                        name, int(m_compile.m_iUnreadLine), int(m_compile.m_iUnreadCount - 1),
                        m_compile.m_pUnreadReason);
        else
            ReportError("Script \"%.255s\" line %d cannot be read: %s; the line is skipped\n", name,
                        int(m_compile.m_iUnreadLine), m_compile.m_pUnreadReason);
    }
    m_compile.m_iUnreadCount = 0;
    m_pCurrent = saved;
    m_compile.m_pSource = nullptr;
    m_compile.m_iLine = 0;
}

// Whether a pending link of the block resolves to a node compiled in the current block:
// the walk up the parents stops at the current block, block 0 or -1.
bool CScriptSystem::BlockResolves(int32_t block, bool elseLinks) const
{
    const int32_t current = CurrentBlock();
    // An else line marks else links with -1, so that they resolve whatever block is current.
    if (block == -1) return elseLinks;
    if (block == current) return !elseLinks;
    // The last block visited before the walk reaches the current block or block 0.
    bool lastEnded = false;
    // The outermost block left on the way up decides. Take a finished if, block 2, inside a first
    // branch, block 1. While block 1 is current, the walk visits only 2, which is ended, so its
    // links resolve. Under the else of block 1, the walk visits 2 and then 1, which is not ended,
    // so they wait for the outer endif.
    for (int32_t at = block, guard = 0; guard < 64 && at > 0 && at < m_compile.m_iBlocks && at != current;
         ++guard)
    {
        lastEnded = m_compile.m_aBlocks[at].m_iKind == kBlockEnded;
        at = m_compile.m_aBlocks[at].m_iParent;
    }
    return lastEnded;
}

// Without apply it only counts and leaves links and node untouched, which lets CompileLine() test
// for room first. With apply it points each resolved link at the node and removes it from the
// table.
int32_t CScriptSystem::ResolveLinks(SCommandNode* node, bool elseLinks, bool apply)
{
    SLink* links = elseLinks ? m_compile.m_aElse : m_compile.m_aNext;
    int32_t& count = elseLinks ? m_compile.m_iElse : m_compile.m_iNext;
    int32_t resolved = 0;
    for (int32_t i = 0; i < count;)
    {
        if (!BlockResolves(links[i].m_iBlock, elseLinks))
        {
            ++i;
            continue;
        }
        ++resolved;
        if (!apply)
        {
            ++i;
            continue;
        }
        if (elseLinks)
            links[i].m_pNode->m_pElse = node;
        else
            links[i].m_pNode->m_pNext = node;
        // The last link fills the gap and i stays, so the moved link is tested in its turn. The
        // order of the links is not kept.
        links[i] = links[--count];
    }
    return resolved;
}

// The scan writes zeros over delimiters, so tokens are pointers into the line, which must be
// writable. The node is taken first to collect the arguments, then either linked at the end or
// handed back through dropNode().
void CScriptSystem::CompileLine(CScript* script, char* line)
{
    if (!script || !line) return;
    SCommandNode* node = AllocNode();
    if (!node)
    {
        m_compile.m_bPoolFull = true;
        return;
    }
    const int32_t lineBlock = CurrentBlock();

    char* token = nullptr;
    bool hasPoint = false;
    char quote = 0;
    char* quoteStart = nullptr;
    char* function = nullptr;
    int32_t kind = kCall;
    bool argMode = false;
    bool drop = false;
    bool stop = false;
    bool callOpen = false; // a call's '(' without its ')' yet
    bool nested = false;   // a '(' inside a call's arguments

    auto addArg = [&](CVariable* value)
    {
        if (!value)
        {
            m_compile.m_bPoolFull = true;
            drop = true;
            return;
        }
        if (node->m_iArgCount >= 6)
        {
            // The node never took this seventh value, so dropNode() would not release it. A
            // placeholder was not made for this line and is left alone.
            if (!IsPlaceholder(value)) ReleaseValue(value);
            drop = true;
            return;
        }
        node->m_apArgs[node->m_iArgCount++] = value;
    };
    auto numberArg = [&](const char* text, bool point)
    { addArg(point ? MakeFloat(strtof(text, nullptr)) : MakeInt(int32_t(strtol(text, nullptr, 10)))); };
    auto variableArg = [&](const char* name)
    {
        const uint32_t at = script->m_symbols.find(quib::pstring_vs(name));
        // An unknown name adds nothing, so the count falls short and CheckCall() refuses the line:
        // `iadd(x, 1)` without an x has 1 argument for "ii".
        if (at != quib::null_index) addArg(script->m_symbols.value(at).m_pPlaceholder);
    };
    // Ends the token in progress as an argument, at the delimiter p.
    auto endArgToken = [&](char* p)
    {
        if (!token) return;
        *p = 0;
        if (IsNumericStart(token[0]))
            numberArg(token, hasPoint);
        else if (IsOperator(token))
            function = token;
        else if (strcasecmp(token, "__name__") == 0)
        {
            drop = true;
            stop = true;
        }
        else
            variableArg(token);
        token = nullptr;
        hasPoint = false;
    };
    auto startToken = [&](char* p)
    {
        if (token) return;
        token = p;
        hasPoint = false;
    };

    for (char* p = line; *p && !stop && !drop; ++p)
    {
        const char c = *p;
        if (quote)
        {
            // Inside quotes only the same quote character matters, so `#`, `(` and the other quote
            // are plain text.
            if (c != quote) continue;
            *p = 0;
            quote = 0;
            if (strcasecmp(quoteStart, "_owner_") == 0)
                addArg(GetOwnerPlaceholder());
            else if (strcasecmp(quoteStart, "_activator_") == 0)
                addArg(GetActivatorPlaceholder());
            else
                addArg(MakeString(quoteStart));
            continue;
        }
        if (c == '"' || c == '\'')
        {
            quote = c;
            quoteStart = p + 1;
            token = nullptr;
            continue;
        }
        if (!argMode)
        {
            switch (c)
            {
            case ' ':
            case '\t':
                if (!token) break;
                *p = 0;
                // if and elif switch to argument mode, where the condition is read like a call's
                // arguments and the operator becomes the function: `if x == 3:` gives "==" with x
                // and 3.
                if (strcasecmp(token, "if") == 0)
                    kind = kIf;
                else if (strcasecmp(token, "elseif") == 0 || strcasecmp(token, "elif") == 0)
                    kind = kElif;
                else if (strcasecmp(token, "def") == 0)
                {
                    drop = true;
                    stop = true;
                    break;
                }
                else
                    break; // the word stays the current token
                argMode = true;
                token = nullptr;
                break;
            case '#':
                stop = true;
                if (!function) drop = true;
                break;
            case '(':
                if (token)
                {
                    *p = 0;
                    function = token;
                    token = nullptr;
                }
                argMode = true;
                callOpen = true;
                break;
            case '.':
                if (token && (kind == kCall || kind == kAssign))
                    token = nullptr;
                else if (token)
                    hasPoint = true;
                break;
            case '=':
                if (!token) break;
                *p = 0;
                kind = kAssign;
                node->m_pTargetName = m_text.Push(token, node->m_iTargetSize);
                token = nullptr;
                break;
            default:
                startToken(p);
                break;
            }
            continue;
        }
        switch (c)
        {
        case ' ':
        case '\t':
        case ',':
            endArgToken(p);
            break;
        case '(':
            nested = true;
            drop = true;
            stop = true;
            break;
        case ')':
            callOpen = false;
            argMode = false;
            endArgToken(p);
            break;
        case ':':
            argMode = false;
            endArgToken(p);
            break;
        case '.':
            if (token) hasPoint = true;
            break;
        default:
            startToken(p);
            break;
        }
    }

    // A token that runs to the line's end has met no delimiter: `else`, `endif`, or the last
    // operand of a condition without a colon, as the 3 in `if x == 3`.
    if (!drop && token && !quote)
    {
        if (strcasecmp(token, "else") == 0)
            kind = kElse;
        else if (strcasecmp(token, "endif") == 0)
            kind = kEndif;
        else if (function)
        {
            if (IsNumericStart(token[0]))
                numberArg(token, hasPoint);
            else
                variableArg(token);
        }
    }
    auto dropNode = [&]()
    {
        ReleaseNodeArgs(node);
        FreeNode(node);
    };
    // A line read to its end inside a quoted text or a call, or with a call inside a call,
    // cannot be read: noted for the text's one report.
    const bool readToEnd = !stop && !drop;
    const char* unread = nested               ? "it holds a call inside a call"
                         : readToEnd && quote ? "it ends inside a quoted text (cut short?)"
                         : readToEnd && callOpen
                             ? "it ends before the call's closing parenthesis (cut short?)"
                             : nullptr;
    if (unread)
    {
        if (m_compile.m_iUnreadCount++ == 0)
        {
            m_compile.m_iUnreadLine = m_compile.m_iLine;
            m_compile.m_pUnreadReason = unread;
        }
        dropNode();
        return;
    }
    if (drop)
    {
        dropNode();
        return;
    }

    // Lines that make no node: block lines and the rest.
    if (!function || strcasecmp(function, "main") == 0)
    {
        dropNode();
        SCompileState& c = m_compile;
        if (kind == kElse)
        {
            // Outside any block, or with the block table full, the line is dropped.
            if (c.m_iStack <= 1 || c.m_iBlocks >= 64) return;
            const int32_t current = CurrentBlock();
            // The else links lose their block, so the next call or if that compiles becomes their
            // target, even when it opens a block of its own.
            for (int32_t i = 0; i < c.m_iElse; ++i)
                if (c.m_aElse[i].m_iBlock == current) c.m_aElse[i].m_iBlock = -1;
            c.m_aBlocks[c.m_iBlocks] = {current, kBlockElse};
            // Replaces the top of the stack instead of pushing: a whole if chain takes one slot,
            // which a single endif pops. Block numbers are not reused within a text.
            c.m_aiStack[c.m_iStack - 1] = c.m_iBlocks++;
        }
        else if (kind == kEndif)
        {
            if (c.m_iStack <= 1) return;
            int32_t at = CurrentBlock();
            // Ends the whole chain from the current branch up to the first: with if, elif and else
            // as blocks 1, 2 and 3, it marks 3, 2, 1. Stopping at kBlockIf keeps an enclosing if
            // open.
            for (int32_t guard = 0; guard < 64 && at > 0; ++guard)
            {
                const int32_t was = c.m_aBlocks[at].m_iKind;
                c.m_aBlocks[at].m_iKind = kBlockEnded;
                if (was == kBlockIf) break;
                at = c.m_aBlocks[at].m_iParent;
            }
            --c.m_iStack;
        }
        return;
    }

    SCompileState& c = m_compile;
    // Room the line needs in the compile tables, checked before anything changes.
    const int32_t freedNext = kind == kElif ? 0 : ResolveLinks(node, false, false);
    const int32_t freedElse = kind == kElif ? 0 : ResolveLinks(node, true, false);
    // The node adds one next link after freeing those it resolves, so 32 pending with 1 freed
    // still fits. An elif frees none: the branch before it must go on after the endif, not into
    // the elif.
    bool fits = c.m_iNext - freedNext < 32;
    if (kind == kIf) fits = fits && c.m_iElse - freedElse < 32 && c.m_iBlocks < 64 && c.m_iStack < 32;
    if (kind == kElif)
    {
        int32_t freed = 0;
        for (int32_t i = 0; i < c.m_iElse; ++i)
            if (c.m_aElse[i].m_iBlock == CurrentBlock()) ++freed;
        fits = fits && c.m_iStack > 1 && c.m_iElse - freed < 32 && c.m_iBlocks < 64;
    }
    if (!fits)
    {
        dropNode();
        return;
    }

    const char* returnType = CheckCall(script, function, node);
    if (!returnType)
    {
        // Must come before dropNode(), as the report reads the node's argument count.
        ReportRefusedCall(function, node);
        dropNode();
        return;
    }

    if (kind == kAssign)
    {
        const int32_t type = strcmp(returnType, "f") == 0   ? kScriptFloat
                             : strcmp(returnType, "i") == 0 ? kScriptInt
                             : strcmp(returnType, "s") == 0 ? kScriptString
                                                            : 0;
        const char* target = node->m_pTargetName;
        if (!type || !target || !target[0])
            node->m_pTargetName = nullptr;
        else
        {
            // The first assignment fixes a variable's type: after `x = iadd(1, 2)`, a later `x =
            // fadd(1, 2)` keeps its call but loses its target.
            const uint32_t at = script->m_symbols.find(quib::pstring_vs(target));
            if (at == quib::null_index)
            {
                // A new local needs a placeholder and a symbol entry.
                if (c.m_iLocals >= 16 || script->m_symbols.full())
                {
                    dropNode();
                    return;
                }
                script->m_symbols.insert(quib::pstring_vs(target),
                                         {GetLocalPlaceholder(c.m_iLocals++), type});
            }
            else if (script->m_symbols.value(at).m_iType != type)
                node->m_pTargetName = nullptr;
        }
        kind = kCall;
    }

    if (!script->m_pFirst) script->m_pFirst = node;
    if (kind == kIf)
    {
        node->m_bConditional = 1;
        // Resolved while the line's own block is still current; once the new block is open, the if
        // would be judged as part of its own body.
        ResolveLinks(node, false, true);
        ResolveLinks(node, true, true);
        const int32_t block = c.m_iBlocks++;
        c.m_aBlocks[block] = {CurrentBlock(), kBlockIf};
        c.m_aiStack[c.m_iStack++] = block;
        // The next link is for the first node of the body. The else link is for an elif, the first
        // node under an else, or the node after the endif.
        c.m_aNext[c.m_iNext++] = {node, block};
        c.m_aElse[c.m_iElse++] = {node, block};
        return;
    }
    if (kind == kElif)
    {
        node->m_bConditional = 1;
        const int32_t current = CurrentBlock();
        for (int32_t i = 0; i < c.m_iElse;)
        {
            if (c.m_aElse[i].m_iBlock != current)
            {
                ++i;
                continue;
            }
            // Only else links of the branch just finished lead here. The next links of its nodes
            // stay pending until the endif, so a branch that ran skips the others.
            c.m_aElse[i].m_pNode->m_pElse = node;
            c.m_aElse[i] = c.m_aElse[--c.m_iElse];
        }
        const int32_t block = c.m_iBlocks++;
        c.m_aBlocks[block] = {current, kBlockElse};
        c.m_aiStack[c.m_iStack - 1] = block;
        c.m_aNext[c.m_iNext++] = {node, block};
        c.m_aElse[c.m_iElse++] = {node, block};
        return;
    }
    ResolveLinks(node, false, true);
    ResolveLinks(node, true, true);
    // Added after resolving: any earlier, the node would take its own link and follow itself.
    c.m_aNext[c.m_iNext++] = {node, lineBlock};
    if (strcmp(returnType, "w") == 0) node->m_bWait = 1;
}

const char* CScriptSystem::CheckCall(CScript* script, const char* name, SCommandNode* node)
{
    const TFunctionLookup* row = FindNative(name);
    if (!row || !node) return nullptr;
    const char* letters = row->m_pArgTypes ? row->m_pArgTypes : "";
    if (int32_t(strlen(letters)) != node->m_iArgCount) return nullptr;
    for (int32_t i = 0; i < node->m_iArgCount; ++i)
    {
        const CVariable* arg = node->m_apArgs[i];
        int32_t type = arg ? arg->GetType() : 0;
        if (IsPlaceholder(arg) && script)
            for (uint32_t at = script->m_symbols.begin(); at != quib::null_index;
                 at = script->m_symbols.next(at))
                if (script->m_symbols.value(at).m_pPlaceholder == arg)
                    type = script->m_symbols.value(at).m_iType;
        const char letter = letters[i];
        // Ints and floats pass for either numeric letter, so "ff" takes an int and a float.
        // Letters not tested here, such as the 'a' of the comparisons, take a value of any type.
        if ((letter == 'f' || letter == 'i') && type != kScriptFloat && type != kScriptInt) return nullptr;
        if (letter == 's' && type != kScriptString) return nullptr;
    }
    node->m_pHandler = row->m_pHandler;
    const char* returnType = row->m_pReturnType && row->m_pReturnType[0] ? row->m_pReturnType : "n";
    return returnType;
}

void CScriptSystem::ReportRefusedCall(const char* name, const SCommandNode* node) const
{
    const char* source = m_compile.m_pSource && m_compile.m_pSource[0] ? m_compile.m_pSource : "(text)";
    // Looked up again because CheckCall() answers null both for an unknown name and for arguments
    // that do not fit; the row tells which message applies.
    const TFunctionLookup* row = FindNative(name);
    if (!row)
    {
        ReportError("Script \"%.255s\" line %d: unknown function \"%.63s\"; the line is skipped\n", source,
                    int(m_compile.m_iLine), name);
        return;
    }
    ReportError(
        "Script \"%.255s\" line %d: the %d argument(s) given to \"%.63s\" do not fit its letters \"%s\"; "
        "the line is skipped\n",
        source, int(m_compile.m_iLine), int(node ? node->m_iArgCount : 0), name,
        row->m_pArgTypes ? row->m_pArgTypes : "");
}
