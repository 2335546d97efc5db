#pragma once
// A small XML document framework over libxml2, the ground of the typed models of
// the settings and language files: a document, the node class that typed
// bindings derive from, and the repeating-node class of lists.
//
// A node object is a view of one element of a document: it holds the document
// (shared ownership), so the document lives as long as any node of it is held.
// Node objects are made fresh on every access; elements are never removed, so a
// node object stays valid as long as it is held.
//
// The items of a list are indexed by the document as far as they have been
// read: reading the items one after the other, or counting them, walks the
// list once, and reading item i walks no further than item i. A list of n
// items costs n steps however often it is read.
//
// Binding rules the typed models rely on:
// - a child is found by its exact (case-sensitive) name, the first one counts;
//   a missing child is appended, empty, as the last child;
// - the text of an element is the value of its one text node; an element without
//   children first receives an empty text node; any other content fails with
//   EXMLDocError "Element does not contain a single text node";
// - a missing attribute is created with the empty value when it is read;
// - nothing is ever written to a file unless the document is saved.
// Texts are UTF-8 both ways; the document decodes a file by its declaration.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace platform {

class TXMLDocument;
class IXMLNode;

// The operations every node offers.
class IXMLNode {
public:
    virtual ~IXMLNode() = default;

    // The element's name as written in the file (with its prefix, if any).
    virtual std::string NodeName() const = 0;
    // The value of the element's one text node (see the rules above).
    virtual std::string Text() = 0;
    virtual void SetText(const std::string &value) = 0;
    // The element's markup as the serialiser writes it: each child element on a
    // line of its own, indented by one tab per level.
    virtual std::string XML() const = 0;

    virtual bool HasAttribute(const std::string &name) const = 0;
    // A missing attribute is created with the empty value and reads as "".
    virtual std::string Attribute(const std::string &name) = 0;
    virtual void SetAttribute(const std::string &name, const std::string &value) = 0;

    // The first child element of this exact name, appended empty when missing,
    // bound to the class registered for the name (a plain node otherwise).
    virtual std::shared_ptr<IXMLNode> ChildNode(const std::string &name) = 0;
    // Text of the child element `name` (found or created as by ChildNode).
    virtual std::string ChildText(const std::string &name) = 0;
    virtual void SetChildText(const std::string &name, const std::string &value) = 0;

    virtual std::shared_ptr<TXMLDocument> OwnerDocument() const = 0;
};

// A list of repeated elements of one item tag.
class IXMLNodeCollection : public virtual IXMLNode {
public:
    // The number of child elements named as the item tag; other children are no items.
    virtual int Count() = 0;
    // The item at `index`, counted from 0 among the items; an index below 0 or not
    // below the count fails with EListError "List index out of bounds (<index>)".
    virtual std::shared_ptr<IXMLNode> Item(int index) = 0;
    // Appends a new, empty item as the last child.
    virtual std::shared_ptr<IXMLNode> Add() = 0;
};

// A parsed document. Made by LoadFromFile/LoadFromXML and owned by shared
// pointers: the caller's and those of every node object.
class TXMLDocument : public std::enable_shared_from_this<TXMLDocument> {
    struct Private {};

public:
    TXMLDocument(Private, xmlDoc *doc, std::string fileName);
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument &) = delete;
    TXMLDocument &operator=(const TXMLDocument &) = delete;

    // Reads and parses a file. A file that is missing, unreadable, larger than
    // maxSize bytes or not well-formed fails with EDOMParseError carrying the
    // reason.
    static std::shared_ptr<TXMLDocument> LoadFromFile(const std::string &fileName, std::size_t maxSize = SIZE_MAX);
    static std::shared_ptr<TXMLDocument> LoadFromXML(std::string_view text, std::size_t maxSize = SIZE_MAX);

    // The file the document was loaded from ("" for a text).
    const std::string &FileName() const { return m_fileName; }
    // The whole document as text, in its declared encoding (UTF-8 when none).
    std::string SaveToXML() const;
    // Writes the whole document, elements created by reads included, replacing
    // the file at once (never half written). Fails with EFCreateError.
    void SaveToFile(const std::string &fileName) const;

    // Binds the root element to T when its name is `tagName`; a root of another
    // name fails with EIntfCastError "Interface not supported".
    template <class T>
    std::shared_ptr<T> GetDocBinding(const std::string &tagName);

    xmlDoc *Handle() const { return m_doc; }

    // The list items of `parent` named `itemTag`, indexed as far as they are read.
    // ItemAt gives the item at index (nullptr past the last one); ItemCount
    // counts them all. Appended elements are taken into account.
    xmlNode *ItemAt(xmlNode *parent, const std::string &itemTag, std::size_t index);
    std::size_t ItemCount(xmlNode *parent, const std::string &itemTag);
    // Appends a new, empty element `name` as the last child of `parent`.
    xmlNode *AppendElement(xmlNode *parent, const std::string &name);

private:
    xmlNode *RootOfName(const std::string &tagName) const;

    // The items of one list found so far, and the child where the walk goes on
    // (nullptr once it has reached the last child).
    struct ItemIndex {
        std::vector<xmlNode *> items;
        xmlNode *next = nullptr;
    };
    ItemIndex &IndexOf(xmlNode *parent, const std::string &itemTag);
    // Walks on until the index holds more than `index` items or the list ends.
    static void IndexUpTo(ItemIndex &index, const std::string &itemTag, std::size_t count);

    xmlDoc *m_doc;
    std::string m_fileName;
    std::map<std::pair<const xmlNode *, std::string>, ItemIndex> m_itemIndexes;
};

// The node class of every binding. A derived class registers the classes of its
// child elements in AfterConstruction, which runs once the node is created.
class TXMLNode : public virtual IXMLNode {
public:
    TXMLNode(std::shared_ptr<TXMLDocument> document, xmlNode *node);

    // The hook of a binding class: registers child classes (or the item tag).
    virtual void AfterConstruction() {}

    std::string NodeName() const override;
    std::string Text() override;
    void SetText(const std::string &value) override;
    std::string XML() const override;
    bool HasAttribute(const std::string &name) const override;
    std::string Attribute(const std::string &name) override;
    void SetAttribute(const std::string &name, const std::string &value) override;
    std::shared_ptr<IXMLNode> ChildNode(const std::string &name) override;
    std::string ChildText(const std::string &name) override;
    void SetChildText(const std::string &name, const std::string &value) override;
    std::shared_ptr<TXMLDocument> OwnerDocument() const override { return m_document; }

    // Makes a node object of class T for `node` and runs its hook.
    template <class T>
    static std::shared_ptr<IXMLNode> Create(const std::shared_ptr<TXMLDocument> &document, xmlNode *node) {
        auto bound = std::make_shared<T>(document, node);
        bound->AfterConstruction();
        return bound;
    }

protected:
    using NodeFactory = std::shared_ptr<IXMLNode> (*)(const std::shared_ptr<TXMLDocument> &, xmlNode *);

    template <class T>
    void RegisterChildNode(const std::string &tagName) {
        m_childClasses.emplace_back(tagName, &Create<T>);
    }
    // The child `name` through its binding interface I.
    template <class I>
    std::shared_ptr<I> ChildAs(const std::string &name);

    // A node object for `node`, a child element of this one.
    std::shared_ptr<IXMLNode> Bind(xmlNode *node) const;
    xmlNode *Handle() const { return m_node; }

private:
    std::shared_ptr<TXMLDocument> m_document;
    xmlNode *m_node;
    std::vector<std::pair<std::string, NodeFactory>> m_childClasses;
};

// The repeating-node class of lists; a derived class sets its item tag in
// AfterConstruction.
class TXMLNodeCollection : public TXMLNode, public virtual IXMLNodeCollection {
public:
    using TXMLNode::TXMLNode;

    int Count() override;
    std::shared_ptr<IXMLNode> Item(int index) override;
    std::shared_ptr<IXMLNode> Add() override;

protected:
    void SetItemTag(std::string tag) { m_itemTag = std::move(tag); }

private:
    std::string m_itemTag;
};

// Raises EIntfCastError "Interface not supported".
[[noreturn]] void RaiseInterfaceNotSupported();

// The texts of the first maxItems items of a list, in order; the items after
// them are not read.
std::vector<std::string> ItemTexts(IXMLNodeCollection &list, std::size_t maxItems);

template <class T>
std::shared_ptr<T> TXMLDocument::GetDocBinding(const std::string &tagName) {
    xmlNode *root = RootOfName(tagName);
    auto bound = std::dynamic_pointer_cast<T>(TXMLNode::Create<T>(shared_from_this(), root));
    if (!bound)
        RaiseInterfaceNotSupported();
    return bound;
}

template <class I>
std::shared_ptr<I> TXMLNode::ChildAs(const std::string &name) {
    auto bound = std::dynamic_pointer_cast<I>(ChildNode(name));
    if (!bound)
        RaiseInterfaceNotSupported();
    return bound;
}

} // namespace platform
