// The shared, reference-counted base of resources found by name: model sets and sound samples. Each kind
// keeps its own intrusive list; names are upper case and compared by their first 31 characters.
#pragma once

constexpr int kResourceNameSize = 32;

class NamedResource
{
  public:
    NamedResource() = default;
    virtual ~NamedResource() = default;
    NamedResource(const NamedResource&) = delete;
    NamedResource& operator=(const NamedResource&) = delete;

    // The first valid entry of the list whose name equals name upper-cased, or NULL.
    static NamedResource* Find(const char* name, NamedResource* const* head);
    // Find, with one more reference on what it finds.
    static NamedResource* FindAddRef(const char* name, NamedResource* const* head);
    // Stores name upper-cased, cut to 31 characters.
    void SetName(const char* name);
    void Link(NamedResource** head);
    void Unlink();
    // The count left; at 0 the entry is unlinked and destroyed.
    int Release();

    char name[kResourceNameSize] = {};
    int refCount = 1;
    int size = 0;
    unsigned char valid = 1;
    NamedResource** list = nullptr;
    NamedResource* next = nullptr;
};
