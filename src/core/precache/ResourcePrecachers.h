// Resource precachers: each turns one entry of a package list into a load in the cache or
// system that owns that kind of resource, under the category of the package being loaded,
// and later releases that cache's share of a category.
#pragma once
#include <cstdint>

class XmlbNode;

// The category (memory pool id) of the package being loaded; the package load sets it and
// every precacher reads it.
uint32_t GetPrecacheCategory();
void SetPrecacheCategory(uint32_t category);

// Precachers hold no state: every object is just its class.
class IResourcePrecacher
{
  public:
    static constexpr int kNameSize = 128;

    virtual void Precache(const char* name) const = 0;
    // Reads the entry's "filename" (cut to 127 characters, "" when absent) and precaches it.
    virtual void PrecacheElement(const XmlbNode& element) const;
    virtual void Release(uint32_t category) const = 0;
    // True for the setting switches, whose entries carry a value instead of a file.
    virtual bool IsToggle() const { return false; }
    // The one data file that precaching the entry would read now, for reading it ahead;
    // false when it reads none, several, or one its cache already holds.
    virtual bool ReadAheadFile(const XmlbNode& /*element*/, char (&/*path*/)[kNameSize]) const
    {
        return false;
    }
    // How many times precaching reads that file (an engine scene is read twice).
    virtual int32_t ReadAheadReads() const { return 1; }
    // A further data file that precaching the entry reads now after that one (named
    // whether or not the first is), for reading it ahead too; false when there is none.
    virtual bool ReadAheadNextFile(const XmlbNode& /*element*/, char (&/*path*/)[kNameSize]) const
    {
        return false;
    }
    virtual ~IResourcePrecacher() = default;
};

class COtherPackagePrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t) const override {}
};

class CCategoryBeginPrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char*) const override {}
    void Release(uint32_t) const override {}
};

class CCategoryEndPrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char*) const override {}
    void Release(uint32_t) const override {}
};

// "on" switches combat on in the zone; anything else locks it.
class CCombatToggle : public IResourcePrecacher
{
  public:
    void Precache(const char* value) const override;
    void Release(uint32_t) const override {}
    bool IsToggle() const override { return true; }
};

// "on" selects the large conversation presentation.
class CBigConvMap : public IResourcePrecacher
{
  public:
    void Precache(const char* value) const override;
    void Release(uint32_t) const override {}
    bool IsToggle() const override { return true; }
};

class CAnimDBPrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t category) const override;
    bool ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const override;
    int32_t ReadAheadReads() const override { return 2; }
};

class CIGBPrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t category) const override;
};

class CShadowPrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t category) const override;
};

// Reads the entry's "filter" as well: exactly "false" turns filtering off.
class CTexturePrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char* name) const override;
    void PrecacheElement(const XmlbNode& element) const override;
    void Release(uint32_t category) const override;
};

class CShaderPrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t category) const override;
};

class CMotionPathPrecacher : public IResourcePrecacher
{
  public:
    // The name the motion-path cache is asked for: the entry's name (127 characters),
    // cut at its last '/' when it does not contain ".igb".
    static void MakeRequestName(const char* name, char (&out)[kNameSize]);
    void Precache(const char* name) const override;
    void Release(uint32_t category) const override;
};

class CFXTemplatePrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t) const override {}
    bool ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const override;
};

class CScriptPrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t) const override {}
};

class CAutomapPrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t) const override {}
};

// Data files into the data-file cache under the data group 4.
class CXmlPrecacher : public IResourcePrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t category) const override;
    // True when the entry needs no data-file load from the caller: it is not an XML-type
    // file (nothing is loaded), or it is a conversation (loaded by the conversation system).
    virtual bool HandleSpecialFile(const char* name) const;
    // True when the name is a data file of the cache's kinds, and no conversation.
    static bool IsPlainDataFile(const char* name);
    bool ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const override;
};

class CXmlZonePrecacher : public CXmlPrecacher
{
};

// Data files under the package's own category.
class CXmlResidentPrecacher : public CXmlPrecacher
{
  public:
    void Precache(const char* name) const override;
    bool ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const override;
};

class CXmlCharacterPrecacher : public CXmlPrecacher
{
  public:
    void Precache(const char* name) const override;
    bool ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const override;
    bool ReadAheadNextFile(const XmlbNode& element, char (&path)[kNameSize]) const override;
};

class CXmlFightstylePrecacher : public CXmlPrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t) const override {}
    bool ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const override;
    bool ReadAheadNextFile(const XmlbNode& element, char (&path)[kNameSize]) const override;
};

class CXmlSharedAnimsPrecacher : public CXmlPrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t) const override {}
    bool ReadAheadFile(const XmlbNode&, char (&)[kNameSize]) const override { return false; }
};

class CXmlSharedPowerupsPrecacher : public CXmlPrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t) const override {}
    bool ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const override;
};

class CXmlTalentsPrecacher : public CXmlPrecacher
{
  public:
    void Precache(const char* name) const override;
    void Release(uint32_t) const override {}
    bool ReadAheadFile(const XmlbNode&, char (&)[kNameSize]) const override { return false; }
};
