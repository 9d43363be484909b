// The OpenGL 3.3 core visual context: framebuffers for the display targets, programs
// compiled from the GLSL folder and named by their vertex and pixel names, the context's
// constants uploaded as uniforms, and each draw of the null context replayed on the device.
#define GL_GLEXT_PROTOTYPES 1
#include "gap/GlVisualContext.h"

#include <cstddef>
#include <new>

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gap/File.h"
#include "gap/Texture.h"

namespace Gap
{
namespace Display
{
namespace
{
// Draws the engine's scene through OpenGL on top of the base visual context, which keeps the state
// and accepts or refuses each draw. attachWindow makes the GL context and compiles the start
// programs; if that fails, fallBack removes the device and the calls go on with the base behaviour
// alone. A draw goes through prepareDraw, which binds the target, then drawArrays, which finds the
// program, uploads constants, binds textures and streams the vertices. Framebuffers, textures and
// further programs are made on first use and cached in SDevice. GL calls need the context current,
// which makeCurrent sees to.
constexpr int32_t kMaxPrograms = 32;
constexpr int32_t kMaxUniforms = 64;
// Counts the terminator too, so the longest source ReadFile accepts is 16383 bytes.
constexpr int32_t kMaxSourceBytes = 16384;
// 67108864 bytes, which still fits the int32_t that holds the buffer's size. A larger picture is
// not kept.
constexpr int32_t kMaxPresentation = 4096 * 4096 * 4;

// The programs every context compiles when it starts: a broken one stops the device at once.
constexpr const char* kStartPrograms[][2] = {
    {"blit.vs", "blit.ps"},
    {"downsample.vs", "downsample.ps"},
    {"sepgauss.vs", "sepgauss.ps"},
    {"add2tex.vs", "add2tex.ps"},
    {"videopost.vs", "videopost.ps"},
    {"particle.vs", "particle.ps"},
    {"lit_.vs", "lit_.ps"},
    {"ShadowMapRender_opaque.vs", "ShadowMapRender_opaque.ps"},
    {"ShadowMapRender_alphatest.vs", "ShadowMapRender_alphatest.ps"},
    {"default.vs", "default.ps"},
};

// While this is empty, ReadFile uses its built-in relative folder.
char g_shaderFolder[512] = {};
igGlVisualContext::TextureLookup g_textureLookup = nullptr;
constexpr int32_t kMaxTextures = 256;

// A device copy of an engine texture: the image it was made from, so that a texture whose
// image changed (or went) is made again.
struct STextureGl
{
    // Serves as the slot's key and is only compared, so a slot does not keep its attribute alive.
    const Sg::igTextureAttr* m_attr = nullptr;
    const uint8_t* m_pixels = nullptr;
    uint32_t m_width = 0, m_height = 0;
    GLuint m_name = 0;
    bool m_mipmaps = false;
};
// The context attached last, whose backend name igGetVideoBackendName reports. The destructor
// clears it so that it cannot point at a dead context.
igGlVisualContext* g_lastContext = nullptr;
bool g_keepPresentation = false;

struct SUniform
{
    GLint m_location = -1;
    GLenum m_type = 0;
    char m_constant[48] = {}; // the context constant's name ('_' of the program as '.')
};

// One linked vertex and pixel pair, found again by both names. A location of -1 means the program
// has no such uniform, and the draw skips it.
struct SProgram
{
    char m_vertex[igDrawRecord::kNameSize] = {};
    char m_pixel[igDrawRecord::kNameSize] = {};
    GLuint m_program = 0;
    GLint m_projection = -1, m_view = -1, m_model = -1, m_alphaRef = -1, m_lit = -1;
    // "u_texture<i>_on": 1 while unit i is on, 0 while it is off (it then samples white).
    GLint m_unitOn[igDrawRecord::kUnits] = {-1, -1, -1, -1, -1, -1, -1, -1};
    SUniform m_uniforms[kMaxUniforms];
    int32_t m_uniformCount = 0;
};

// The GL objects of one render target, made by MakeTarget. m_made records the attempt and not its
// success: made with a zero framebuffer means the size was tried and failed, and it is not tried
// again until the size changes or the objects are released.
struct STargetGl
{
    GLuint m_framebuffer = 0, m_color = 0, m_depth = 0;
    int32_t m_width = 0, m_height = 0;
    bool m_made = false;
    bool m_depthOnly = false;
    // Drawn into with every colour write off (a shadow map): what it holds is its depth,
    // and that is what a draw that samples it reads.
    bool m_drawnDepthOnly = false;
};

GLenum BlendFactor(int32_t factor)
{
    switch (factor)
    {
    case IG_GFX_BLENDING_FUNCTION_ZERO:
        return GL_ZERO;
    case IG_GFX_BLENDING_FUNCTION_SRC_COLOR:
        return GL_SRC_COLOR;
    case IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_COLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case IG_GFX_BLENDING_FUNCTION_SRC_ALPHA:
        return GL_SRC_ALPHA;
    case IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case IG_GFX_BLENDING_FUNCTION_DST_ALPHA:
        return GL_DST_ALPHA;
    case IG_GFX_BLENDING_FUNCTION_ONE_MINUS_DST_ALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    // Any factor without a case of its own, not just the one factor, ends up as GL_ONE.
    default:
        return GL_ONE;
    }
}

void SetSwitch(GLenum cap, bool on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// Reads "<folder>/<name>.glsl" through the game's files into out; false when there is no
// such file or it does not fit.
bool ReadFile(const char* name, char* out, int32_t capacity)
{
    const char* folder = g_shaderFolder[0] ? g_shaderFolder : "shaders/glsl";
    char path[700];
    snprintf(path, sizeof(path), "%s/%s.glsl", folder, name);
    igSmartPointer<Core::igFile> source = Core::igFileContext::get().instantiateFile(nullptr);
    if (!source || !source->open(path, "rb")) return false;
    const int64_t n = source->read(out, 1, size_t(capacity));
    source->close();
    // A read that fills the whole buffer leaves no room for the terminator and may have been cut,
    // so it counts as failure.
    if (n < 0 || n >= capacity) return false;
    out[n] = 0;
    return true;
}

// The source of a program name. A variant name ("lit_L1W0D1100.ps") without a file of its
// own takes its family's ("lit_.ps"); a file that is only "#same NAME" (letters, digits,
// '_' and '.') stands for that file, so that programs share one text.
bool ReadSource(const char* name, char* out, int32_t capacity)
{
    char file[igDrawRecord::kNameSize + 8];
    snprintf(file, sizeof(file), "%s", name);
    bool found = ReadFile(file, out, capacity);
    const char* underscore = strchr(name, '_');
    const char* dot = strrchr(name, '.');
    // The dot must lie beyond the character after the underscore; "lit_.ps" is already its
    // family's name and gets no second try.
    if (!found && underscore && dot && dot > underscore + 1)
    {
        // Keeps the name up to and including its first underscore and adds the extension:
        // "lit_L1W0D1100.ps" gives "lit_" and ".ps".
        snprintf(file, sizeof(file), "%.*s%s", int(underscore - name + 1), name, dot);
        found = ReadFile(file, out, capacity);
    }
    if (!found || strncmp(out, "#same ", 6) != 0) return found;
    char same[igDrawRecord::kNameSize] = {};
    int32_t n = 0;
    // Stops at the first character outside the allowed set, a line end for example, or when the
    // name buffer has room left only for its terminator.
    for (const char* at = out + 6;
         n + 1 < int32_t(sizeof(same)) && (isalnum(uint8_t(*at)) || *at == '_' || *at == '.'); ++at)
        same[n++] = *at;
    // Only one step of "#same" is followed. A second one in the file reached is refused, so files
    // that name each other cannot loop.
    return n > 0 && ReadFile(same, out, capacity) && strncmp(out, "#same ", 6) != 0;
}

// The switches a variant's name fixes, as lines "#define VARIANT_<code><i> <0|1>": each code
// letter after the family's '_' is followed by its positions, '0' or '1' fixed, 'x' either
// ("lit_L1W0D1100.ps": VARIANT_L0 1, VARIANT_W0 0, VARIANT_D0 1 ... VARIANT_D3 0). A
// program's text can leave out at compile time what a fixed 0 turns off.
void VariantDefines(const char* name, char* out, int32_t capacity)
{
    int32_t length = 0;
    out[0] = 0;
    // A name without an underscore, such as "blit.vs", has no switches and yields an empty text.
    const char* underscore = strchr(name, '_');
    if (!underscore) return;
    char code = 0;
    int32_t position = 0;
    for (const char* at = underscore + 1; *at && *at != '.'; ++at)
    {
        // A letter opens a new code and restarts its positions. In "L1W0D1100" the digit after W
        // is W0 again, and the four after D are D0 to D3. Letters without digits, as in
        // "ShadowMapRender_opaque", define nothing.
        if (isalpha(uint8_t(*at)))
        {
            code = *at;
            position = 0;
            continue;
        }
        if (code && (*at == '0' || *at == '1'))
        {
            const int n = snprintf(out + length, size_t(capacity - length), "#define VARIANT_%c%d %c\n", code,
                                   int(position), *at);
            // A line that does not fit is taken back whole, so the compiler never sees half a
            // define. A line with a one-digit position takes 21 characters, so 24 of them fit the
            // 512 bytes CompileStage gives.
            if (n < 0 || n >= capacity - length)
            {
                out[length] = 0;
                return;
            }
            length += n;
        }
        ++position;
    }
}

// Compiles one stage of the named program; 0 with the compiler's message in log. The
// variant's switches go in after the text's "#version" line.
GLuint CompileStage(GLenum stage, const char* name, const char* source, char* log, int32_t logSize)
{
    char defines[512];
    VariantDefines(name, defines, sizeof(defines));
    const char* rest = source;
    int32_t versionLength = 0;
    // GLSL wants "#version" ahead of everything but comments and blank space, so the defines
    // cannot simply go in front. The source is split after that line instead.
    if (strncmp(source, "#version", 8) == 0)
    {
        const char* end = strchr(source, '\n');
        rest = end ? end + 1 : source + strlen(source);
        versionLength = int32_t(rest - source);
    }
    // The text's own line numbers hold in the compiler's messages.
    const char* texts[5] = {source, "\n", defines, versionLength ? "#line 2\n" : "#line 1\n", rest};
    // A size of -1 tells GL the text ends at its terminator. The first piece is a slice of source
    // and needs its real length, 0 when there is no version line. The second piece adds a line end
    // only when the version line lacks one.
    const GLint sizes[5] = {versionLength, versionLength && source[versionLength - 1] != '\n' ? 1 : 0, -1, -1,
                            -1};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 5, texts, sizes);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    glGetShaderInfoLog(shader, logSize, nullptr, log);
    glDeleteShader(shader);
    return 0;
}

// Turns a compiler log into one line.
void OneLine(char* text)
{
    // A line break inside the text becomes a space, while one at the very end becomes the
    // terminator.
    for (char* at = text; *at; ++at)
        if (*at == '\n' || *at == '\r') *at = at[1] ? ' ' : 0;
}
} // namespace

// Everything the context owns on the device. Constructing it makes no GL call, so it exists before
// a window is attached and survives fallBack, and a later attach fills it again.
struct igGlVisualContext::SDevice
{
    STargetGl m_targets[kMaxTargets];
    SProgram m_programs[kMaxPrograms];
    int32_t m_programCount = 0;
    GLuint m_vertexArrayObject = 0, m_buffer = 0, m_white = 0;
    std::unique_ptr<uint8_t[]> m_presentation;
    int32_t m_presentationBytes = 0, m_presentationWidth = 0, m_presentationHeight = 0;
    // Kept apart from m_targets because a target's framebuffer is made lazily: createDepthTarget
    // notes the kind here and prepareDraw passes it on before MakeTarget needs it.
    bool m_depthTargets[kMaxTargets] = {};
    STextureGl m_textures[kMaxTextures];
    int32_t m_nextTexture = 0;

    // The device copy of the texture's first image, made or made again; 0 without pixels.
    GLuint texture(Sg::igTextureAttr& attr, bool& mipmaps);

    // The program of the pair, compiled on first use; null (with the reason) when it fails.
    SProgram* find(const char* vertex, const char* pixel, char* reason, int32_t reasonSize);
    // Needs the context current. Programs, the vertex array and the stream buffer stay, so drawing
    // can go on and remake the rest as needed.
    void releaseObjects();
};

SProgram* igGlVisualContext::SDevice::find(const char* vertex, const char* pixel, char* reason,
                                           int32_t reasonSize)
{
    for (int32_t i = 0; i < m_programCount; ++i)
        if (strcmp(m_programs[i].m_vertex, vertex) == 0 && strcmp(m_programs[i].m_pixel, pixel) == 0)
            return &m_programs[i];
    // The ten start pairs count towards the limit, which leaves 22 for pairs met while drawing. A
    // pair beyond it fails like a broken program, and drawArrays then gives up the device.
    if (m_programCount >= kMaxPrograms)
    {
        snprintf(reason, size_t(reasonSize), "%s/%s: too many programs", vertex, pixel);
        return nullptr;
    }
    // Static because two sources of 16 KB each are a lot for the stack. The next compilation
    // overwrites them.
    static char s_source[2][kMaxSourceBytes];
    const char* names[2] = {vertex, pixel};
    for (int32_t i = 0; i < 2; ++i)
        if (!ReadSource(names[i], s_source[i], kMaxSourceBytes))
        {
            snprintf(reason, size_t(reasonSize), "the GLSL program %s has no readable file %s.glsl", names[i],
                     names[i]);
            return nullptr;
        }
    char log[1024] = {};
    GLuint stages[2] = {};
    for (int32_t i = 0; i < 2; ++i)
    {
        stages[i] = CompileStage(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, names[i], s_source[i], log,
                                 sizeof(log));
        if (!stages[i])
        {
            // When the second stage fails the first has already compiled and must go too. When the
            // first fails there is nothing to delete.
            if (stages[0]) glDeleteShader(stages[0]);
            OneLine(log);
            snprintf(reason, size_t(reasonSize), "the GLSL program %s does not compile: %s", names[i], log);
            return nullptr;
        }
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, stages[0]);
    glAttachShader(program, stages[1]);
    // Locations must be bound before linking to take effect. These four numbers are the ones
    // drawArrays uses for its vertex attributes.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_uv");
    glBindAttribLocation(program, 2, "a_color");
    glBindAttribLocation(program, 3, "a_normal");
    glLinkProgram(program);
    // The linked program no longer needs the shader objects. GL keeps an attached shader until the
    // program lets go of it, so deleting here is early but allowed.
    glDeleteShader(stages[0]);
    glDeleteShader(stages[1]);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        glDeleteProgram(program);
        OneLine(log);
        snprintf(reason, size_t(reasonSize), "the GLSL programs %s and %s do not link: %s", vertex, pixel,
                 log);
        return nullptr;
    }
    // A slot is taken only after linking succeeded, so the table holds no half-made program. The
    // reset clears what an earlier device left in it.
    SProgram& made = m_programs[m_programCount++];
    made = SProgram{};
    snprintf(made.m_vertex, sizeof(made.m_vertex), "%s", vertex);
    snprintf(made.m_pixel, sizeof(made.m_pixel), "%s", pixel);
    made.m_program = program;
    // glUniform1i below writes to the program in use, so this must come first.
    glUseProgram(program);
    made.m_projection = glGetUniformLocation(program, "u_projection");
    made.m_view = glGetUniformLocation(program, "u_view");
    made.m_model = glGetUniformLocation(program, "u_model");
    made.m_alphaRef = glGetUniformLocation(program, "u_alphaRef");
    made.m_lit = glGetUniformLocation(program, "u_lit");
    for (int32_t unit = 0; unit < igDrawRecord::kUnits; ++unit)
    {
        char sampler[24];
        snprintf(sampler, sizeof(sampler), "u_texture%d", int(unit));
        const GLint at = glGetUniformLocation(program, sampler);
        // A sampler's unit is kept in the program, so setting it once here serves every later
        // draw: u_texture3 reads unit 3.
        if (at >= 0) glUniform1i(at, unit);
        snprintf(sampler, sizeof(sampler), "u_texture%d_on", int(unit));
        made.m_unitOn[unit] = glGetUniformLocation(program, sampler);
    }
    // Every other uniform is a constant of the context: "filter_weights0" is
    // "filter.weights0".
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    // Uniforms past the table's 64 entries are left out and get no upload.
    for (GLint i = 0; i < count && made.m_uniformCount < kMaxUniforms; ++i)
    {
        char name[48] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof(name), nullptr, &size, &type, name);
        // Names beginning with "u_" are set directly by the draw. Of the rest only a vector of
        // four, a 4x4 matrix or a single float is taken; other types are passed over.
        if (strncmp(name, "u_", 2) == 0 ||
            (type != GL_FLOAT_VEC4 && type != GL_FLOAT_MAT4 && type != GL_FLOAT))
            continue;
        SUniform& uniform = made.m_uniforms[made.m_uniformCount++];
        // The location is asked for before the loop below turns underscores into dots, as GL knows
        // only the program's spelling.
        uniform.m_location = glGetUniformLocation(program, name);
        uniform.m_type = type;
        for (char* at = name; *at; ++at)
            if (*at == '_') *at = '.';
        snprintf(uniform.m_constant, sizeof(uniform.m_constant), "%s", name);
    }
    return &made;
}

GLuint igGlVisualContext::SDevice::texture(Sg::igTextureAttr& attr, bool& mipmaps)
{
    const Gfx::igImage* image = attr.getImage();
    // Returning 0 makes the draw use the white texture instead.
    if (!image || !image->getPixels() || image->getWidth() == 0 || image->getHeight() == 0) return 0;
    STextureGl* slot = nullptr;
    for (STextureGl& held : m_textures)
        if (held.m_attr == &attr && held.m_name) slot = &held;
    // An image's new pixels are a new copy (made before the old goes), so their address tells
    // a changed image, a movie's next frame among them.
    if (slot && slot->m_pixels == image->getPixels() && slot->m_width == image->getWidth() &&
        slot->m_height == image->getHeight())
    {
        mipmaps = slot->m_mipmaps;
        return slot->m_name;
    }
    if (!slot)
    {
        // The table is full: the oldest copy goes.
        slot = &m_textures[m_nextTexture];
        // Slots are handed out in turn and wrap round, so with 256 slots the 257th texture takes
        // slot 0, even if that one was drawn lately.
        m_nextTexture = (m_nextTexture + 1) % kMaxTextures;
    }
    // A reused slot keeps its GL name and only its contents are replaced.
    if (!slot->m_name) glGenTextures(1, &slot->m_name);
    slot->m_attr = &attr;
    slot->m_pixels = image->getPixels();
    slot->m_width = image->getWidth();
    slot->m_height = image->getHeight();
    glBindTexture(GL_TEXTURE_2D, slot->m_name);
    // Rows are packed without padding, so the device must not assume an alignment for them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The texture convention of every engine image (fonts, interface sheets, zone and effect
    // textures, movie frames): the image holds its rows top first, and v = 1 samples its top
    // row, v = 0 its bottom one, as a render target's texture is sampled. The device's rows
    // run from the bottom, so the image goes up last row first.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(slot->m_width), GLsizei(slot->m_height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // Four bytes a pixel. In an image 3 rows high, device row 0 takes image row 2, row 1 takes row
    // 1 and row 2 takes row 0.
    const size_t row = size_t(slot->m_width) * 4;
    for (uint32_t y = 0; y < slot->m_height; ++y)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(y), GLsizei(slot->m_width), 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        slot->m_pixels + row * (slot->m_height - 1 - y));
    // Decided at upload time. If the attribute asks for mipmaps later while its image stays the
    // same, the cached copy has none and the draw filters linearly.
    slot->m_mipmaps = attr.getMinFilter() == IG_GFX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    if (slot->m_mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    attr.makeDeviceCopy();
    mipmaps = slot->m_mipmaps;
    return slot->m_name;
}

void igGlVisualContext::SDevice::releaseObjects()
{
    for (STextureGl& held : m_textures)
    {
        if (held.m_name) glDeleteTextures(1, &held.m_name);
        held = STextureGl{};
    }
    for (STargetGl& target : m_targets)
    {
        if (target.m_framebuffer) glDeleteFramebuffers(1, &target.m_framebuffer);
        if (target.m_color) glDeleteTextures(1, &target.m_color);
        if (target.m_depth) glDeleteTextures(1, &target.m_depth);
        // The kind of a target belongs to its id and not to its GL objects, so it outlives the
        // reset.
        const bool depthOnly = target.m_depthOnly;
        target = STargetGl{};
        target.m_depthOnly = depthOnly;
    }
    if (m_white) glDeleteTextures(1, &m_white);
    m_white = 0;
}

void igGlVisualContext::setTextureLookup(TextureLookup lookup)
{
    g_textureLookup = lookup;
}

void igGlVisualContext::setKeepPresentation(bool keep)
{
    g_keepPresentation = keep;
}

void igGlVisualContext::setShaderFolder(const char* folder)
{
    // A null folder counts as empty and so restores the default one. A path too long for the
    // buffer is cut.
    snprintf(g_shaderFolder, sizeof(g_shaderFolder), "%s", folder ? folder : "");
}

namespace
{
// The device records live in a pool that lasts the process: a context made in a game memory
// pool can go with its pool's memory, and its device record then stays accounted for.
Core::igMemoryPool& DevicePool()
{
    static Core::igMemoryPool* s_pool = []
    {
        auto* pool = new Core::igMemoryPool("visual context devices", 0, alignof(std::max_align_t));
        pool->activate();
        return pool;
    }();
    return *s_pool;
}
} // namespace

igGlVisualContext::igGlVisualContext()
{
    void* block = DevicePool().allocate(sizeof(SDevice));
    // Remembers where the record came from. If the pool has no room it comes from the heap, and
    // the destructor has to give it back the same way.
    m_deviceInPool = block != nullptr;
    m_device = block ? new (block) SDevice : new SDevice;
}

igGlVisualContext::~igGlVisualContext()
{
    // Must come before the record is destroyed, as it reads the GL names from there.
    fallBack();
    if (m_device && m_deviceInPool)
    {
        // The record was built in pool memory with placement new, so its destructor is called by
        // hand, which also frees the kept presentation, and the pool then takes the block.
        m_device->~SDevice();
        DevicePool().free(m_device);
    }
    else
        delete m_device;
    if (g_lastContext == this) g_lastContext = nullptr;
}

// False without a live device, which is how callers learn to leave GL alone. Asking for the
// current context first avoids a needless switch on each call.
bool igGlVisualContext::makeCurrent()
{
    if (!m_live) return false;
    if (SDL_GL_GetCurrentContext() == m_glContext) return true;
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_sdlWindow), m_glContext) == 0;
}

void igGlVisualContext::releaseCurrent()
{
    // A context can be current on only one thread at a time, so letting go allows another thread
    // to take it. One that is not current here is left as it is.
    if (m_live && SDL_GL_GetCurrentContext() == m_glContext)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_sdlWindow), nullptr);
}

// Ends the device but not the context object: afterwards makeCurrent fails and the base class
// carries on alone. GL names can be deleted only while their context is current, so that comes
// before the context itself goes. A second call finds no context and returns.
void igGlVisualContext::fallBack()
{
    if (!m_glContext) return;
    if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_sdlWindow), m_glContext) == 0)
    {
        m_device->releaseObjects();
        for (int32_t i = 0; i < m_device->m_programCount; ++i)
            glDeleteProgram(m_device->m_programs[i].m_program);
        m_device->m_programCount = 0;
        if (m_device->m_buffer) glDeleteBuffers(1, &m_device->m_buffer);
        if (m_device->m_vertexArrayObject) glDeleteVertexArrays(1, &m_device->m_vertexArrayObject);
        m_device->m_buffer = m_device->m_vertexArrayObject = 0;
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_sdlWindow), nullptr);
    }
    SDL_GL_DeleteContext(m_glContext);
    m_glContext = nullptr;
    m_live = false;
}

bool igGlVisualContext::attachWindow(igWindowHandle window)
{
    // Attaching again starts from nothing, so the device of an earlier window goes first.
    fallBack();
    if (!igVisualContext::attachWindow(window)) return false;
    g_lastContext = this;
    m_sdlWindow = igGetSdlNativeWindow(window);
    // A window without a native SDL window is still attached, just without a device.
    if (!m_sdlWindow) return true;
    char reason[1200] = {};
    m_glContext = SDL_GL_CreateContext(static_cast<SDL_Window*>(m_sdlWindow));
    if (!m_glContext)
        snprintf(reason, sizeof(reason), "no OpenGL 3.3 core context (%s)", SDL_GetError());
    else
    {
        // Set before the programs compile because SDL leaves a new context current, and fallBack
        // clears it again if a later step fails.
        m_live = true;
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        // Versions compare as two digits: 3.2 gives 32 and is refused, 4.1 gives 41 and passes.
        if (major * 10 + minor < 33)
            snprintf(reason, sizeof(reason), "OpenGL %d.%d is below the 3.3 the drawing needs", int(major),
                     int(minor));
        // Once a reason is set the remaining pairs are skipped, so the message names the first
        // failure.
        for (const auto& pair : kStartPrograms)
            if (!reason[0]) m_device->find(pair[0], pair[1], reason, sizeof(reason));
        // Core OpenGL draws only with a vertex array object bound. One object and one stream
        // buffer serve every draw.
        if (!reason[0])
        {
            glGenVertexArrays(1, &m_device->m_vertexArrayObject);
            glBindVertexArray(m_device->m_vertexArrayObject);
            glGenBuffers(1, &m_device->m_buffer);
        }
    }
    if (reason[0])
    {
        fprintf(stderr, "qzt: %s; drawing goes on without the OpenGL device\n", reason);
        fallBack();
        // The window itself was attached, so this is success even though the device is gone.
        return true;
    }
    // Nothing stays current after attaching; beginScene or the first device call takes the context
    // again, on whichever thread that is.
    releaseCurrent();
    return true;
}

int32_t igGlVisualContext::createDepthTarget(int32_t width, int32_t height, int32_t format)
{
    const int32_t id = igVisualContext::createDepthTarget(width, height, format);
    // The base class hands out the id and may refuse with a negative one, which must not index the
    // table.
    if (id >= 0 && id < kMaxTargets) m_device->m_depthTargets[id] = true;
    return id;
}

void igGlVisualContext::setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearZ,
                                    float farZ)
{
    igVisualContext::setViewport(x, y, width, height, nearZ, farZ);
    if (makeCurrent()) glDepthRange(nearZ, farZ);
}

namespace
{
// Makes the framebuffer of a target on first use: a colour texture with a depth and stencil
// texture, or a depth texture alone for a depth target.
bool MakeTarget(STargetGl& target, int32_t width, int32_t height)
{
    // A target of unchanged size answers at once, and an earlier failure is repeated without new
    // GL work.
    if (target.m_made && target.m_width == width && target.m_height == height)
        return target.m_framebuffer != 0;
    if (target.m_framebuffer) glDeleteFramebuffers(1, &target.m_framebuffer);
    if (target.m_color) glDeleteTextures(1, &target.m_color);
    if (target.m_depth) glDeleteTextures(1, &target.m_depth);
    target.m_framebuffer = target.m_color = target.m_depth = 0;
    target.m_made = true;
    target.m_width = width;
    target.m_height = height;
    // A target made while another is bound (one sampled by a draw) leaves that binding.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGenFramebuffers(1, &target.m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.m_framebuffer);
    glGenTextures(1, &target.m_depth);
    glBindTexture(GL_TEXTURE_2D, target.m_depth);
    if (target.m_depthOnly)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);
    // A texture starts with a filter that expects mipmaps and would be incomplete with its single
    // level, so the filters are set here even though each draw sets them again.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER,
                           target.m_depthOnly ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                           GL_TEXTURE_2D, target.m_depth, 0);
    if (!target.m_depthOnly)
    {
        glGenTextures(1, &target.m_color);
        glBindTexture(GL_TEXTURE_2D, target.m_color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.m_color, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
    }
    else
        glDrawBuffer(GL_NONE);
    // Must be asked while the new framebuffer is still bound.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        // A new target holds transparent black at the far depth, not whatever the memory held.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // A clear obeys the write masks and the scissor, so all are opened first. They are not
        // restored, which is why drawArrays sets its masks after it has handled the textures.
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(target.m_depthOnly ? GL_DEPTH_BUFFER_BIT
                                   : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    if (complete) return true;
    glDeleteFramebuffers(1, &target.m_framebuffer);
    // The zero marks the failure for the next call. The textures stay until the target is remade
    // or released.
    target.m_framebuffer = 0;
    return false;
}
} // namespace

// Leaves the context current, the current target bound and the viewport set. When it returns false
// the caller must skip its GL work.
bool igGlVisualContext::prepareDraw()
{
    if (!makeCurrent()) return false;
    const int32_t id = getRenderTarget();
    igRenderTargetDesc desc;
    // With no target, an unknown one or one of kind 1, drawing goes to the window's own
    // framebuffer, which is GL's 0.
    if (id < 0 || !getTargetDesc(id, desc) || desc.m_kind == 1)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    else
    {
        STargetGl& target = m_device->m_targets[id];
        // Set before MakeTarget, which chooses the attachments by it.
        target.m_depthOnly = m_device->m_depthTargets[id];
        if (!MakeTarget(target, desc.m_width, desc.m_height)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, target.m_framebuffer);
    }
    int32_t x = 0, y = 0, width = 0, height = 0;
    getViewport(x, y, width, height);
    // The engine's viewport already counts y from the bottom edge, as the device does.
    glViewport(x, y, width, height);
    return true;
}

void igGlVisualContext::clear(uint32_t flags)
{
    igVisualContext::clear(flags);
    if (!prepareDraw()) return;
    const uint32_t color = getClearColor();
    // The colour is packed with alpha in the top byte, then red, green and blue: 0x80FF0000 clears
    // to red 1.0 and alpha 128/255.
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, float((color >> 24) & 0xFF) / 255.0f);
    // glClear respects the masks and the scissor, so one left by the last draw would keep parts of
    // the target from being cleared. The next draw sets its own masks.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    GLbitfield bits = 0;
    if (flags & kClearColor) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & kClearDepth) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & kClearStencil) bits |= GL_STENCIL_BUFFER_BIT;
    glClear(bits);
}

bool igGlVisualContext::beginScene()
{
    if (!igVisualContext::beginScene()) return false;
    // The result is not needed, as a scene runs without a device too and each draw asks again.
    makeCurrent();
    return true;
}

void igGlVisualContext::endScene()
{
    // A scene that was never begun is not presented.
    if (isInScene() && makeCurrent())
    {
        SDL_Window* window = static_cast<SDL_Window*>(m_sdlWindow);
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        // Computed in 64 bits so that a huge window cannot overflow before the limit is checked. A
        // 1920 by 1080 window takes 8294400 bytes.
        const int64_t bytes = int64_t(width) * height * 4;
        if (g_keepPresentation && width > 0 && height > 0 && bytes <= kMaxPresentation)
        {
            // The buffer only grows; a smaller window reuses it, and the width and height below
            // say how much of it counts.
            if (m_device->m_presentationBytes < bytes)
            {
                m_device->m_presentation.reset(new uint8_t[size_t(bytes)]);
                m_device->m_presentationBytes = int32_t(bytes);
            }
            // Read before the swap, because the back buffer's contents are undefined after it. A
            // scene may end with another target bound, so the window's framebuffer is chosen
            // explicitly.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_device->m_presentation.get());
            m_device->m_presentationWidth = width;
            m_device->m_presentationHeight = height;
        }
        SDL_GL_SwapWindow(window);
        releaseCurrent();
    }
    igVisualContext::endScene();
}

// Copies out the last kept picture. The size is reported even when the call returns false, so a
// caller can learn how large its buffer must be; before any picture was kept it is 0 by 0.
bool igGlVisualContext::readBackPresentation(uint8_t* out, int32_t capacity, int32_t& width, int32_t& height)
{
    width = m_device->m_presentationWidth;
    height = m_device->m_presentationHeight;
    const int64_t row = int64_t(width) * 4;
    if (!out || width <= 0 || height <= 0 || row * height > capacity) return false;
    // The device's rows run from the bottom; the picture's from the top.
    for (int32_t y = 0; y < height; ++y)
        memcpy(out + row * y, m_device->m_presentation.get() + row * (height - 1 - y), size_t(row));
    return true;
}

bool igGlVisualContext::copyRenderTargetToTexture(int32_t texture)
{
    // The base class decides the result. From here on the answer is true, whether or not the
    // device could copy.
    if (!igVisualContext::copyRenderTargetToTexture(texture)) return false;
    // Textures that belong to render targets are numbered from kTargetTextureBase, so the
    // difference is the target's id. Any other number falls outside the range.
    const int32_t id = texture - kTargetTextureBase;
    int32_t width = 0, height = 0;
    if (id < 0 || id >= kMaxTargets || !getTargetSize(id, width, height) || !prepareDraw()) return true;
    STargetGl& target = m_device->m_targets[id];
    // A depth target has no colour texture to copy into.
    if (!MakeTarget(target, width, height) || !target.m_color) return true;
    // Binds the source again after MakeTarget, since the copy below reads from the bound
    // framebuffer.
    prepareDraw();
    int32_t x = 0, y = 0, w = 0, h = 0;
    getViewport(x, y, w, h);
    glBindTexture(GL_TEXTURE_2D, target.m_color);
    // Copies the viewport's rectangle to the texture's lower left corner, cut to the texture: a
    // viewport 1280 wide fills only 1024 columns of a texture that wide.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w < width ? w : width, h < height ? h : height);
    return true;
}

void igGlVisualContext::releaseDeviceCopies()
{
    igVisualContext::releaseDeviceCopies();
    // The base class drops its side in any case; the device objects can go only while the context
    // is current, and the next draws make them anew.
    if (makeCurrent()) m_device->releaseObjects();
}

bool igGlVisualContext::drawPrimitive(int32_t primitive, int32_t first, int32_t count)
{
    if (!igVisualContext::drawPrimitive(primitive, first, count)) return false;
    if (!m_live) return true;
    const igVertexArray* array = getVertexArray();
    // Position and texture coordinate side by side, 20 bytes a vertex. Without coordinates in the
    // array's format they stay 0.
    float vertices[igVertexArray::kMaxVertices][5] = {};
    for (int32_t i = 0; i < array->getVertexCount(); ++i)
    {
        memcpy(vertices[i], array->getPosition(i), 3 * sizeof(float));
        if (array->getFormat() & igVertexArray::kFormatTexCoord0)
            memcpy(vertices[i] + 3, array->getTexCoord(i), 2 * sizeof(float));
    }
    // The whole array is gathered and drawArrays skips to first itself, so the index is not
    // applied here.
    drawArrays(primitive, vertices, int32_t(sizeof(vertices[0])), first, count, kVerticesScene);
    return true;
}

bool igGlVisualContext::drawUserPrimitive(int32_t primitive, const void* vertices, int32_t first,
                                          int32_t count, int32_t layout)
{
    if (!igVisualContext::drawUserPrimitive(primitive, vertices, first, count, layout)) return false;
    // A plain vertex takes 24 bytes: position at 0, colour at 12 and texture coordinate at 16. A
    // lit one has the normal at 24 and takes 60 bytes, of which the device reads the first 36.
    if (m_live)
        drawArrays(primitive, vertices, layout == kUserLayoutLit ? 60 : 24, first, count,
                   layout == kUserLayoutLit ? kVerticesLit : kVerticesPlain);
    return true;
}

// Sets the full GL state for each draw from the base class's state, so no draw depends on what an
// earlier one left. It returns false only when the target cannot be prepared or the program fails.
bool igGlVisualContext::drawArrays(int32_t primitive, const void* vertices, int32_t stride, int32_t first,
                                   int32_t count, int32_t kind)
{
    const bool userLayout = kind != kVerticesScene;
    if (!prepareDraw()) return false;
    // An empty name means no program was chosen, and the default of that stage stands in.
    const char* vertex = getVertexShader()[0] ? getVertexShader() : "default.vs";
    const char* pixel = getPixelShader()[0] ? getPixelShader() : "default.ps";
    char reason[1200] = {};
    SProgram* program = m_device->find(vertex, pixel, reason, sizeof(reason));
    if (!program)
    {
        fprintf(stderr, "qzt: %s; drawing goes on without the OpenGL device\n", reason);
        // One broken program ends the whole device, not just this draw, so the message appears
        // once and not in every frame.
        fallBack();
        return false;
    }
    glUseProgram(program->m_program);
    // The matrices go up as they lie in memory, without transposing.
    if (program->m_projection >= 0)
        glUniformMatrix4fv(program->m_projection, 1, GL_FALSE, getProjectionMatrix());
    if (program->m_view >= 0) glUniformMatrix4fv(program->m_view, 1, GL_FALSE, getViewMatrix());
    if (program->m_model >= 0) glUniformMatrix4fv(program->m_model, 1, GL_FALSE, getModelMatrix());
    // Core OpenGL has no alpha test: the programs discard at or below the reference.
    if (program->m_alphaRef >= 0)
        glUniform1f(program->m_alphaRef, getSwitch(kSwitchAlphaTest) ? 0.5f : -1.0f);
    // The lit programs light scene geometry and the lit builders' vertices; the plain
    // builders' vertices (effects, interface, text) carry no normals and are drawn unlit.
    if (program->m_lit >= 0) glUniform1f(program->m_lit, kind == kVerticesPlain ? 0.0f : 1.0f);
    for (int32_t i = 0; i < program->m_uniformCount; ++i)
    {
        const SUniform& uniform = program->m_uniforms[i];
        // Looked up by name for each draw, so a constant defined after the program was compiled is
        // still found.
        const int32_t handle = findShaderConstantHandle(uniform.m_constant);
        // Room for the largest type. A single float uses the first element and a vector the first
        // four.
        float value[16] = {};
        if (!getShaderConstantMatrix(handle, value)) continue;
        if (uniform.m_type == GL_FLOAT_MAT4)
            glUniformMatrix4fv(uniform.m_location, 1, GL_FALSE, value);
        else if (uniform.m_type == GL_FLOAT)
            glUniform1f(uniform.m_location, value[0]);
        else
            glUniform4fv(uniform.m_location, 1, value);
    }
    // Every unit gets a texture, also those that are off, so no sampler reads something left by an
    // earlier draw. This loop comes before the blend, mask and depth state because making a target
    // inside it changes the masks.
    for (int32_t unit = 0; unit < igDrawRecord::kUnits; ++unit)
    {
        if (program->m_unitOn[unit] >= 0)
            glUniform1f(program->m_unitOn[unit], isTextureEnabled(unit) ? 1.0f : 0.0f);
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        GLuint name = 0;
        const int32_t texture = getBoundTexture(unit);
        // Tells a render target's texture from an engine texture by its number.
        const int32_t id = texture - kTargetTextureBase;
        int32_t width = 0, height = 0;
        int32_t filters[2] = {}, wraps[2] = {};
        // These serve render targets; an engine texture replaces them below.
        getTextureSampling(unit, filters, wraps);
        bool mipmaps = false;
        // The target being drawn into is kept out of the second case, as sampling one's own target
        // is undefined in GL.
        if (!isTextureEnabled(unit))
            name = 0;
        else if (id >= 0 && id < kMaxTargets && id != getRenderTarget() && getTargetSize(id, width, height))
        {
            STargetGl& target = m_device->m_targets[id];
            if (!target.m_made) MakeTarget(target, width, height);
            // The colour is sampled unless the target has none or its last draw wrote no colour;
            // then its depth is what counts.
            name = target.m_color && !target.m_drawnDepthOnly ? target.m_color : target.m_depth;
        }
        else if (Sg::igTextureAttr* attr =
                     g_textureLookup && texture >= 0 ? g_textureLookup(texture) : nullptr)
        {
            // An engine texture samples with its own filters and wraps.
            name = m_device->texture(*attr, mipmaps);
            filters[0] = attr->getMinFilter();
            filters[1] = attr->getMagFilter();
            wraps[0] = attr->getWrapS();
            wraps[1] = attr->getWrapT();
        }
        if (!name)
        {
            // A single white texel, made on first need. Multiplying by it changes nothing, so a
            // program can sample a unit that has no texture.
            if (!m_device->m_white)
            {
                const uint32_t white = 0xFFFFFFFFu;
                glGenTextures(1, &m_device->m_white);
                glBindTexture(GL_TEXTURE_2D, m_device->m_white);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
            }
            name = m_device->m_white;
            mipmaps = false;
        }
        // Making a texture or target above may have left another one bound on this unit, so the
        // chosen one is bound last.
        glBindTexture(GL_TEXTURE_2D, name);
        // Only the nearest filter maps to itself; the others become linear, with mipmaps handled
        // below.
        GLint minFilter = filters[0] == IG_GFX_TEXTURE_FILTER_NEAREST ? GL_NEAREST : GL_LINEAR;
        // Filtering across levels that were never generated makes a texture incomplete, and it
        // would not sample its image. Such a texture is filtered linearly.
        if (filters[0] == IG_GFX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR)
            minFilter = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        // Filters and wraps belong to the texture object and not to the unit, and one texture may
        // be used with different settings, so they are set for each draw.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                        filters[1] == IG_GFX_TEXTURE_FILTER_NEAREST ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                        wraps[0] == IG_GFX_TEXTURE_WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                        wraps[1] == IG_GFX_TEXTURE_WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    }
    // Back to unit 0, so that texture work outside this loop does not disturb another unit.
    glActiveTexture(GL_TEXTURE0);
    const int32_t bound = getRenderTarget();
    // The latest draw into the target decides, so one draw that writes colour turns sampling back
    // to the colour texture.
    if (bound >= 0 && bound < kMaxTargets) m_device->m_targets[bound].m_drawnDepthOnly = getColorMask() == 0;
    SetSwitch(GL_BLEND, getSwitch(kSwitchBlend));
    int32_t source = 0, dest = 0, alphaSource = 0, alphaDest = 0;
    getBlendFunction(source, dest);
    getAlphaBlendFunction(alphaSource, alphaDest);
    if (getSwitch(kSwitchSeparateAlphaBlend))
        glBlendFuncSeparate(BlendFactor(source), BlendFactor(dest), BlendFactor(alphaSource),
                            BlendFactor(alphaDest));
    else
        glBlendFunc(BlendFactor(source), BlendFactor(dest));
    const uint32_t mask = getColorMask();
    glColorMask((mask & kColorMaskRed) != 0, (mask & kColorMaskGreen) != 0, (mask & kColorMaskBlue) != 0,
                (mask & kColorMaskAlpha) != 0);
    // The engine's projections differ in their depth range; nothing is cut at the near or
    // far plane, depth is clamped to the range instead.
    glEnable(GL_DEPTH_CLAMP);
    // GL also writes depth only while the depth test is on, so with this switch off the depth
    // write switch has no effect.
    SetSwitch(GL_DEPTH_TEST, getSwitch(kSwitchDepthTest));
    // Equal depth passes, so geometry drawn again at the same place still shows.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(getSwitch(kSwitchDepthWrite) ? GL_TRUE : GL_FALSE);
    SetSwitch(GL_CULL_FACE, getSwitch(kSwitchFaceCull));
    // The engine's front faces wind clockwise.
    glFrontFace(GL_CW);

    // The frame's vertices are written to the stream buffer for each draw.
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices) + size_t(first) * size_t(stride);
    glBindVertexArray(m_device->m_vertexArrayObject);
    glBindBuffer(GL_ARRAY_BUFFER, m_device->m_buffer);
    // Only the drawn range goes up, starting at first, which is why glDrawArrays below begins at
    // 0. Replacing the whole store lets the driver keep the old data for draws still under way.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * stride, bytes, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // With a buffer bound the last argument is an offset in it, so null means the start of each
    // vertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    if (userLayout)
    {
        glEnableVertexAttribArray(2);
        // The builders pack a colour red in the low byte: in memory red, green, blue, alpha.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
    }
    else
    {
        // With its array off, an attribute takes one constant value for all vertices: scene
        // geometry is white, so the vertex colour does not tint it.
        glDisableVertexAttribArray(2);
        glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    }
    if (kind == kVerticesLit)
    {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    }
    else
    {
        // The vertex array object remembers what was switched on, so a lit draw's normals must be
        // switched off again. Otherwise the next plain draw would read beyond its smaller
        // vertices.
        glDisableVertexAttribArray(3);
        glVertexAttrib3f(3, 0.0f, 0.0f, 0.0f);
    }
    // Fans and triangles are mapped by name, and every other primitive is drawn as a strip.
    const GLenum mode = primitive == IG_GFX_DRAW_TRIANGLE_FAN ? GL_TRIANGLE_FAN
                        : primitive == IG_GFX_DRAW_TRIANGLES  ? GL_TRIANGLES
                                                              : GL_TRIANGLE_STRIP;
    glDrawArrays(mode, 0, count);
    return true;
}

igVisualContext* igCreateVisualContext(Core::igMemoryPool* pool)
{
    // GL needs an SDL window, so with another window backend the base context is used, which keeps
    // the state and draws nothing on a device.
    if (strcmp(igGetWindowBackend()->getName(), "sdl") == 0)
        return Core::instantiateFromPool<igGlVisualContext>(pool);
    return Core::instantiateFromPool<igVisualContext>(pool);
}

const char* igGetVideoBackendName()
{
    // Answers "null" until a context has attached a window, and again once that context is
    // destroyed.
    return g_lastContext ? g_lastContext->getBackendName() : "null";
}
} // namespace Display
} // namespace Gap
