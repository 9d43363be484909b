// The draw log: a header naming the font table and the loaded fonts, one line per
// primitive recorded in the last frame (with how wide its vertices reach), one per
// procedural node the playfields' culls drew, the automap's state with the glyphs it drew,
// one per scene call the engine kept (animation plays and phases, colours, segments, light
// slots), and one per string a text generator drew.
#include "ui/hud/DrawLog.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Report.h"
#include "gap/Window.h"
#include "render/CulledProcGeometry.h"
#include "render/ProcGeometry.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"

namespace
{
// Writes a text with its control bytes escaped, so each record stays on its line.
void WriteEscaped(FILE* out, const char* text)
{
    // The bytes are read unsigned, so those above 127 (accented letters) pass through unchanged
    // instead of counting as negative and being escaped. A newline comes out as \x0a, and a
    // backslash as \x5c, so that a real backslash can't be mistaken for the start of an escape.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        if (*c < 32 || *c == '\\' || *c == 127)
            fprintf(out, "\\x%02x", *c);
        else
            fputc(*c, out);
}

// The engine's scene calls the null backend kept (the newest of each kind), each with the
// frame it was made in.
void WriteSceneCalls(FILE* out)
{
    using namespace Gap::Display;
    // The totals come from the engine's counters, while the loops below print just the calls still
    // kept, so a total may be larger than the number of lines of its kind.
    fprintf(out, "scene calls: frame=%u plays=%u phases=%u colours=%u segments=%u lights=%u\n",
            igGetSceneCallFrame(), igGetSceneCallTotal(kSceneAnimPlay), igGetSceneCallTotal(kSceneAnimPhase),
            igGetSceneCallTotal(kSceneColor), igGetSceneCallTotal(kSceneSegment),
            igGetSceneCallTotal(kSceneLightSlot));
    // The lines come out grouped by kind, not in the order the calls were made; the frame number
    // on each line is what relates calls of different kinds.
    for (int32_t kind = 0; kind < kSceneCallKinds; ++kind)
        for (int32_t i = 0; i < igGetSceneCallCount(igSceneCallKind(kind)); ++i)
        {
            igSceneCall c;
            // Leaves the inner loop alone: the remaining kinds are still written.
            if (!igGetSceneCall(igSceneCallKind(kind), i, c)) break;
            const float* v = c.m_values;
            switch (c.m_kind)
            {
            case kSceneAnimPlay:
                fprintf(out, "anim play frame=%u owner=\"", c.m_frame);
                WriteEscaped(out, c.m_owner);
                // m_values has no fixed meaning; the call's kind and type decide it. A rigid play
                // holds rate and start time in the first two values, any other play holds offset,
                // blend and combine in the first three.
                if (c.m_type == igSceneCall::kPlayRigid)
                    fprintf(out, "\" rigid rate=%.3f time0=%.3f\n", double(v[0]), double(v[1]));
                else
                {
                    fputs("\" motion=\"", out);
                    WriteEscaped(out, c.m_detail);
                    fprintf(out, "\" offset=%.3f blend=%.3f combine=%d\n", double(v[0]), double(v[1]),
                            int(v[2]));
                }
                break;
            case kSceneAnimPhase:
                fprintf(out, "anim phase frame=%u owner=\"", c.m_frame);
                WriteEscaped(out, c.m_owner);
                // For a phase call a type other than zero means stopped, and no time is printed
                // then.
                if (c.m_type)
                    fputs("\" stopped\n", out);
                else
                    fprintf(out, "\" time=%.3f\n", double(v[0]));
                break;
            case kSceneColor:
                fprintf(out, "colour frame=%u model=\"", c.m_frame);
                WriteEscaped(out, c.m_owner);
                fprintf(out, "\" rgba=(%.3f %.3f %.3f %.3f)\n", double(v[0]), double(v[1]), double(v[2]),
                        double(v[3]));
                break;
            case kSceneSegment:
                fprintf(out, "segment frame=%u model=\"", c.m_frame);
                WriteEscaped(out, c.m_owner);
                // A segment is given either by number or by name. A negative index means by name,
                // which is then taken from m_detail and written in quotes, so a reader of the log
                // can tell the two forms apart.
                if (c.m_index >= 0)
                    fprintf(out, "\" segment=%d", c.m_index);
                else
                {
                    fputs("\" segment=\"", out);
                    WriteEscaped(out, c.m_detail);
                    fputc('"', out);
                }
                fprintf(out, " hidden=%d\n", c.m_type);
                break;
            case kSceneLightSlot:
                // The two light types lay out m_values differently. Directional: 0-3 ambient, 4-7
                // colour, 8-10 direction, 11 kind. Omni: 0-3 colour, 4-6 position, 7-9
                // attenuation. A change to the order on the recording side has to be matched here.
                if (c.m_type == igSceneCall::kLightDirectional)
                    fprintf(out,
                            "light frame=%u directional slot=%d ambient=(%.3f %.3f %.3f %.3f) colour=(%.3f "
                            "%.3f %.3f %.3f) "
                            "direction=(%.3f %.3f %.3f) kind=%d\n",
                            c.m_frame, c.m_index, double(v[0]), double(v[1]), double(v[2]), double(v[3]),
                            double(v[4]), double(v[5]), double(v[6]), double(v[7]), double(v[8]),
                            double(v[9]), double(v[10]), int(v[11]));
                else
                    fprintf(
                        out,
                        "light frame=%u omni slot=%d colour=(%.3f %.3f %.3f %.3f) position=(%.2f %.2f %.2f) "
                        "attenuation=(%.3f %.3f %.3f)\n",
                        c.m_frame, c.m_index, double(v[0]), double(v[1]), double(v[2]), double(v[3]),
                        double(v[4]), double(v[5]), double(v[6]), double(v[7]), double(v[8]), double(v[9]));
                break;
            default:
                break;
            }
        }
}

// Writes the sections in a fixed order, most of them opened by a line with their count. Nothing
// here checks the result of a write: a failed one leaves the stream's error flag set, which
// WriteDrawLog tests afterwards.
void WriteLog(FILE* out)
{
    const CFontMgr& fonts = GetFontMgr();
    fprintf(out, "font table: %s\n", fonts.IsLoaded() ? fonts.GetTableName() : "(none)");
    // A line is written for each slot, loaded or not, so an empty slot shows up as "(none)" rather
    // than as a gap.
    for (int32_t font = 0; font < CFontMgr::kFonts; ++font)
        fprintf(out, "font %d: file %s pointsize %d texture %s\n", font,
                fonts.GetFontFile(font)[0] ? fonts.GetFontFile(font) : "(none)", fonts.GetPointSize(font),
                fonts.GetTextureName(font)[0] ? fonts.GetTextureName(font) : "(none)");
    const int32_t primitives = GetRecordedProcPrimitiveCount();
    fprintf(out, "primitives: %d\n", primitives);
    for (int32_t i = 0; i < primitives; ++i)
    {
        const SRecordedProcPrimitive* p = GetRecordedProcPrimitive(i);
        // The line is left open here, without its newline, because the vertex part below is added
        // just for primitives that have vertices. A null generator name is replaced, as printing
        // null through %s is undefined.
        fprintf(out, "prim playfield=%d generator=%s texture=%u kind=%d lit=%d vertices=%d", p->m_iPlayfield,
                p->m_pszGenerator ? p->m_pszGenerator : "?", p->m_uTexture, p->m_iKind, p->m_bLit ? 1 : 0,
                p->m_iVertexCount);
        if (p->m_iVertexCount > 0)
        {
            const SProcVertex& v = p->m_aVertices[0];
            fprintf(out, " first=(%.2f %.2f %.2f) colour=0x%08x", double(v.m_vPosition.x),
                    double(v.m_vPosition.y), double(v.m_vPosition.z), v.m_uColour);
            // How far the vertices reach across: a bar's or a rectangle's width.
            float low = v.m_vPosition.x, high = v.m_vPosition.x;
            // Both bounds start at vertex 0, so the scan can begin at 1. Corners at x = 10, 50, 10
            // and 50 give low 10 and high 50, printed as width=40.00; a single vertex gives 0.00.
            for (int32_t k = 1; k < p->m_iVertexCount; ++k)
            {
                const float x = p->m_aVertices[k].m_vPosition.x;
                low = x < low ? x : low;
                high = x > high ? x : high;
            }
            fprintf(out, " width=%.2f", double(high - low));
        }
        // Stands outside the vertex test so that a primitive without vertices also ends its line.
        fputc('\n', out);
    }
    // What the playfields' culls wrote and drew: one line per procedural node reached.
    const int32_t culled = GetCulledProcGeometryCount();
    fprintf(out, "culled: %d\n", culled);
    for (int32_t i = 0; i < culled; ++i)
    {
        const SCulledProcGeometry* c = GetCulledProcGeometry(i);
        fprintf(out, "cull playfield=%d generator=%s generators=%d texture=%u lit=%d strips=%d vertices=%d\n",
                c->m_iPlayfield, c->m_pszGenerator ? c->m_pszGenerator : "?", c->m_iGenerators, c->m_uTexture,
                c->m_bLit ? 1 : 0, c->m_iStrips, c->m_iVertices);
    }
    // The actors' bodies drawn: one line per actor node.
    const int32_t bodies = GetDrawnBodyCount();
    fprintf(out, "bodies: %d\n", bodies);
    for (int32_t i = 0; i < bodies; ++i)
    {
        const SDrawnBody* b = GetDrawnBody(i);
        fprintf(out, "body playfield=%d skin=%s vertices=%d first=(%.2f %.2f %.2f)\n", b->m_iPlayfield,
                b->m_szSkin, b->m_iVertices, double(b->m_afFirst[0]), double(b->m_afFirst[1]),
                double(b->m_afFirst[2]));
    }
    const CHudAutoMap& automap = GetHud().GetAutoMap();
    fprintf(out, "automap: mode=%u data=%d active=%d glyphs=%d\n", automap.GetMode(), automap.HasData() ? 1 : 0,
            automap.IsActive() ? 1 : 0, automap.GetDrawnGlyphCount());
    for (int32_t i = 0; i < automap.GetDrawnGlyphCount(); ++i)
    {
        const CHudAutoMap::SDrawnGlyph* g = automap.GetDrawnGlyph(i);
        fprintf(out, "automap glyph=%u x=%.2f y=%.2f\n", unsigned(g->glyph), double(g->x), double(g->y));
    }
    WriteSceneCalls(out);
    const int32_t strings = GetDrawnTextStringCount();
    fprintf(out, "strings: %d\n", strings);
    for (int32_t i = 0; i < strings; ++i)
    {
        const SDrawnTextString* s = GetDrawnTextString(i);
        fprintf(out, "text generator=%s x=%.2f y=%.2f font=%d colour=0x%08x \"", s->generator, double(s->x),
                double(s->y), s->font, s->colour);
        // The text goes through the escaper because drawn strings may hold line breaks, which
        // would otherwise split the record over several lines.
        WriteEscaped(out, s->text);
        fputs("\"\n", out);
    }
}
} // namespace

// The log is first written in full to "<path>.tmp" in the same directory and then renamed. On a
// failure the file already at the path stays as it was, so a reader never meets a half-written
// log.
bool WriteDrawLog(const char* path)
{
    if (!path || !path[0]) return false;
    char temporary[4096];
    // snprintf returns the length it needed without the terminator, so a result equal to the
    // buffer size is already a cut name. With ".tmp" added, the longest path accepted has 4091
    // characters.
    if (snprintf(temporary, sizeof(temporary), "%s.tmp", path) >= int(sizeof(temporary)))
    {
        ReportError("--draw-log: the path is too long\n");
        return false;
    }
    FILE* out = fopen(temporary, "wb");
    if (!out)
    {
        ReportError("--draw-log %s: cannot write: %s\n", path, strerror(errno));
        return false;
    }
    WriteLog(out);
    // The order matters: ferror catches writes that failed earlier, fflush hands the buffered rest
    // to the system, and fsync waits until it is stored. All this comes before the rename, so the
    // new name can't end up on unstored contents.
    const bool written = !ferror(out) && fflush(out) == 0 && fsync(fileno(out)) == 0;
    // The close is a statement of its own, so the stream is released even when the checks before
    // it failed; its own result counts too.
    const bool closed = fclose(out) == 0;
    // The short-circuit keeps the rename from running unless both the writing and the closing
    // succeeded.
    if (!written || !closed || rename(temporary, path) != 0)
    {
        ReportError("--draw-log %s: cannot write: %s\n", path, strerror(errno));
        unlink(temporary);
        return false;
    }
    return true;
}
