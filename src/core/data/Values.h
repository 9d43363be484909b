// The tuning values: eight named pairs of numbers (a minimum and a maximum) that combat
// data refers to by name, the conversion of number fields that hold a literal or one of
// those names, and the marking of "^" references in descriptive text.
#pragma once
#include <cstdint>

class IValues
{
  public:
    virtual ~IValues() = default;
    virtual void Load() = 0;
    virtual void Unload() = 0;
    virtual float GetByName(const char* text, float* outMax) = 0;
    virtual float GetByIndex(int32_t index, float* outMax) = 0;
    virtual int32_t FindIndex(const char* name) = 0;
    virtual int32_t FormatText(const char* source, char* destination, int32_t size) = 0;
};

class CValues : public IValues
{
  public:
    static constexpr int32_t kCount = 8;
    static constexpr float kUnset = -1e30f; // below -1e29 means unset

    // Reads "data/values.xmlb" through the data-file cache; a missing or wrong file keeps
    // what the values held (0 before the first load).
    void Load() override;
    void Unload() override {}
    // A name gives its pair; a number, or two separated by a blank, gives itself; anything
    // else gives 0 and 0.
    float GetByName(const char* text, float* outMax) override;
    // The pair of index 0-7; 0 and 0 for any other index.
    float GetByIndex(int32_t index, float* outMax) override;
    // The index of the name (case-insensitive), or 8.
    int32_t FindIndex(const char* name) override;
    // Copies the text with every "^reference" written as "~03reference~~"; never writes
    // past size bytes and always terminates. The result is the length written.
    int32_t FormatText(const char* source, char* destination, int32_t size) override;

  private:
    float m_afMin[kCount] = {};
    float m_afMax[kCount] = {};
};

CValues& GetValues();
