// What the concrete screens share: filling the placeholders of a localized text without
// using it as a format (texts come from data, so each call names the values it expects
// and every other "%" stays as it is), and whether this machine is an online client.
#pragma once
#include <cstdint>

// Copies the text into out (size bytes, always terminated, cut to fit). Each "%s", "%d",
// "%i" or "%u" takes the next of the count values, in order; "%%" gives one "%"; a
// placeholder past the values, and any other "%", is copied as it stands.
void FormatLocalized(char* out, int32_t size, const char* text, const char* const* values, int32_t count);

template <int N, class... A> void FormatLocalized(char (&out)[N], const char* text, A... values)
{
    const char* list[sizeof...(A) + 1] = {values..., nullptr};
    FormatLocalized(out, N, text, list, int32_t(sizeof...(A)));
}

// A number as text for FormatLocalized (buffer of 16 bytes).
struct SNumberText
{
    explicit SNumberText(int32_t value);
    const char* c_str() const { return m_sz; }
    char m_sz[16];
};

// Whether an online game runs and this machine is not its host (the host chooses).
bool IsOnlineGameClient();

// Copies a format from data into out, filling only its number conversions ("%d", "%i",
// "%u", with flags and a width such as "%02d") with the values in order; "%%" gives one
// "%", and every other "%" (a "%s", a conversion past the values) stays as it stands.
void FormatCounts(char* out, int32_t size, const char* format, const int32_t* values, int32_t count);

template <int N> void FormatCounts(char (&out)[N], const char* format, int32_t a, int32_t b)
{
    const int32_t values[2] = {a, b};
    FormatCounts(out, N, format, values, 2);
}
