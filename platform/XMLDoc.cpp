/*
 * Implements the XML framework over libxml2. Parse turns text into an xmlDoc and reports the first
 * parser error. TXMLDocument owns that xmlDoc and frees it. Node objects keep the document alive
 * through a shared pointer and refer to raw xmlNode pointers inside it. Reading a missing child,
 * text or attribute creates it. Appending goes through AppendElement, which keeps the lazily
 * walked per-(parent, tag) list indexes in step with the tree. Serialisation sets libxml2's global
 * indentation settings only for the duration of a dump.
 */
#include "platform/XMLDoc.h"

#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/LastError.h"
#include "platform/RegularFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace platform {

namespace {

// The pointer reads the string's own bytes, so it is valid only while that string lives. A
// temporary such as X(AnsiTextToUtf8(value)) lasts until the end of the full expression.
const xmlChar *X(const std::string &text) { return reinterpret_cast<const xmlChar *>(text.c_str()); }

// A null pointer, such as an absent prefix or content, reads as "".
std::string S(const xmlChar *text) { return text ? std::string(reinterpret_cast<const char *>(text)) : std::string(); }

// Takes over a string that libxml2 allocated.
std::string Owned(xmlChar *text) {
    std::string result = S(text);
    xmlFree(text);
    return result;
}

void InitParser() {
    static std::once_flag once;
    // call_once makes the library initialise once, even when the first parses run concurrently.
    std::call_once(once, [] { xmlInitParser(); });
}

// The name of an element as the file writes it: prefix:name or name.
std::string QualifiedName(const xmlNode *node) {
    // Example: an element "item" in a namespace with prefix "x" gives "x:item"; in a default
    // namespace without a prefix it gives "item".
    std::string name = S(node->name);
    if (node->ns && node->ns->prefix)
        return S(node->ns->prefix) + ":" + name;
    return name;
}

// Compares without building the qualified name: lists are walked element by element.
bool IsElementNamed(const xmlNode *node, const std::string &name) {
    if (node->type != XML_ELEMENT_NODE || !node->name)
        return false;
    std::string_view rest(name);
    if (node->ns && node->ns->prefix) {
        const std::string_view prefix(reinterpret_cast<const char *>(node->ns->prefix));
        // Example: for a node "x:item", the name "x:item" passes, and "item" is left to compare. A
        // plain "item" fails. The size test keeps rest[prefix.size()] inside the view.
        if (!rest.starts_with(prefix) || rest.size() <= prefix.size() || rest[prefix.size()] != ':')
            return false;
        rest.remove_prefix(prefix.size() + 1);
    }
    return rest == reinterpret_cast<const char *>(node->name);
}

// The first error the parser reports, with its line; libxml2 goes on after the
// first fault and its last message is often a consequence of the first.
struct ParseErrors {
    std::string first;
    static void Collect(void *context, xmlErrorPtr error) {
        auto *self = static_cast<ParseErrors *>(context);
        // Only the first message is kept; later reports are ignored.
        if (!self->first.empty() || !error || !error->message)
            return;
        std::string reason = error->message;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
            reason.pop_back();
        if (error->line > 0)
            reason += " (line " + std::to_string(error->line) + ")";
        self->first = reason;
    }
};

// Switches libxml2's error output to a collector while it lives.
class ScopedErrorCollector {
public:
    explicit ScopedErrorCollector(ParseErrors &errors)
        : m_oldHandler(xmlStructuredError), m_oldContext(xmlStructuredErrorContext) {
        // The previous handler and context are saved and restored in the destructor, so libxml2 is
        // never left calling into a ParseErrors object that no longer exists.
        xmlSetStructuredErrorFunc(&errors, &ParseErrors::Collect);
    }
    ~ScopedErrorCollector() { xmlSetStructuredErrorFunc(m_oldContext, m_oldHandler); }

private:
    xmlStructuredErrorFunc m_oldHandler;
    void *m_oldContext;
};

// White space between elements is dropped; no entity is fetched from outside
// and no network is used, whatever the document declares. CDATA sections read
// as the text they hold.
constexpr int kParseOptions =
    XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

xmlDoc *Parse(std::string_view text, const std::string &url) {
    InitParser();
    // The length is passed to libxml2 as an int, so longer texts are refused before the parse
    // starts.
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        throw EDOMParseError("The document is too large");
    ParseErrors errors;
    xmlDoc *doc = nullptr;
    {
        ScopedErrorCollector collect(errors);
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (!ctxt)
            throw EOutOfResources("Out of memory");
        doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), url.empty() ? nullptr : url.c_str(),
                                nullptr, kParseOptions);
        // A tree that libxml2 built despite errors is discarded, so only well-formed documents
        // load.
        if (doc && !ctxt->wellFormed) {
            xmlFreeDoc(doc);
            doc = nullptr;
        }
        xmlFreeParserCtxt(ctxt);
    }
    if (!doc)
        throw EDOMParseError(errors.first.empty() ? std::string("The document is not well-formed XML") : errors.first);
    // Every loaded document therefore has a root element.
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        throw EDOMParseError("The document has no root element");
    }
    return doc;
}

// The single-text-node rule: the one text node of `element`; an element
// without children first receives an empty one.
xmlNode *SingleTextNode(xmlNode *element) {
    // Reading the text of an empty element changes the document: it gains an empty text node,
    // which a later save writes.
    if (!element->children) {
        xmlNode *text = xmlNewDocText(element->doc, X(""));
        if (!text)
            throw EOutOfResources("Out of memory");
        xmlAddChild(element, text);
        return text;
    }
    // The element must have exactly one child, and that child must be text. For example,
    // <a><b/></a> fails. CDATA read as text passes under kParseOptions.
    if (element->children != element->last || element->children->type != XML_TEXT_NODE)
        throw EXMLDocError("Element does not contain a single text node");
    return element->children;
}

std::string TextOf(xmlNode *element) { return S(SingleTextNode(element)->content); }

void SetTextOf(xmlNode *element, const std::string &value) {
    // On a text node the value is taken as it stands: no markup, no entities.
    // Bytes that are not UTF-8 are taken as windows-1252, so that a save never
    // writes a file the parser rejects.
    xmlNodeSetContent(SingleTextNode(element), X(AnsiTextToUtf8(value)));
}

// Restores libxml2's indentation settings when the dump is done.
class ScopedIndent {
public:
    explicit ScopedIndent(const char *indent)
        : m_oldIndent(xmlTreeIndentString), m_oldIndentOutput(xmlIndentTreeOutput) {
        // These are libxml2 globals. The indent string must outlive the scope; both callers pass
        // string literals.
        xmlTreeIndentString = indent;
        xmlIndentTreeOutput = 1;
    }
    ~ScopedIndent() {
        xmlTreeIndentString = m_oldIndent;
        xmlIndentTreeOutput = m_oldIndentOutput;
    }

private:
    const char *m_oldIndent;
    int m_oldIndentOutput;
};

} // namespace

[[noreturn]] void RaiseInterfaceNotSupported() { throw EIntfCastError("Interface not supported"); }

std::vector<std::string> ItemTexts(IXMLNodeCollection &list, std::size_t maxItems) {
    std::vector<std::string> texts;
    // Items are read in order through the list index, so the first maxItems items cost one walk.
    // Any item whose content is not a single text node throws EXMLDocError.
    const auto count = std::min(static_cast<std::size_t>(list.Count()), maxItems);
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        texts.push_back(list.Item(static_cast<int>(i))->Text());
    return texts;
}

// ---------------------------------------------------------------- TXMLDocument

TXMLDocument::TXMLDocument(Private, xmlDoc *doc, std::string fileName) : m_doc(doc), m_fileName(std::move(fileName)) {}

// Every xmlNode pointer held by node objects and item indexes dies with the document; this is why
// node objects share its ownership.
TXMLDocument::~TXMLDocument() { xmlFreeDoc(m_doc); }

std::shared_ptr<TXMLDocument> TXMLDocument::LoadFromFile(const std::string &fileName, std::size_t maxSize) {
    std::string bytes;
    if (!ReadRegularFile(fileName, bytes, maxSize)) {
        // errno is captured at once, before building the message can change it.
        const int err = errno;
        throw EDOMParseError("The file \"" + fileName + "\" cannot be opened: " + FileErrorText(err),
                             LastErrorFromErrno(err));
    }
    // Parse throws before a document object is made, so a failed load yields no document.
    return std::make_shared<TXMLDocument>(Private{}, Parse(bytes, fileName), fileName);
}

std::shared_ptr<TXMLDocument> TXMLDocument::LoadFromXML(std::string_view text, std::size_t maxSize) {
    // LoadFromXML checks maxSize itself; LoadFromFile passes the limit to ReadRegularFile.
    if (text.size() > maxSize)
        throw EDOMParseError(Format("The document is larger than %d bytes", {static_cast<long long>(maxSize)}));
    return std::make_shared<TXMLDocument>(Private{}, Parse(text, ""), "");
}

std::string TXMLDocument::SaveToXML() const {
    xmlChar *mem = nullptr;
    int size = 0;
    // The document is written back in the encoding its declaration named, and in UTF-8 when it has
    // none.
    const char *encoding = m_doc->encoding ? reinterpret_cast<const char *>(m_doc->encoding) : "UTF-8";
    {
        // Two-space indentation here, unlike the tab used by TXMLNode::XML.
        ScopedIndent indent("  ");
        xmlDocDumpFormatMemoryEnc(m_doc, &mem, &size, encoding, 1);
    }
    // libxml2 yields no buffer when the document cannot be written in that encoding.
    if (!mem)
        throw EConvertError(std::string("The document cannot be written in the encoding ") + encoding);
    std::string text(reinterpret_cast<const char *>(mem), static_cast<std::size_t>(size));
    xmlFree(mem);
    return text;
}

// The text is fully built before the file is touched, so an encoding failure leaves the file as it
// was.
void TXMLDocument::SaveToFile(const std::string &fileName) const { WriteFileAtomically(fileName, SaveToXML()); }

TXMLDocument::ItemIndex &TXMLDocument::IndexOf(xmlNode *parent, const std::string &itemTag) {
    // Each (parent, tag) pair gets one index. A new index starts at the parent's first child with
    // no items found yet.
    const auto [it, made] = m_itemIndexes.try_emplace({parent, itemTag});
    if (made)
        it->second.next = parent->children;
    return it->second;
}

void TXMLDocument::IndexUpTo(ItemIndex &index, const std::string &itemTag, std::size_t count) {
    // The walk resumes where the last call stopped. Example: children a, b, a, a with tag "a" and
    // count 2 visit a, b, a; next is then left on the fourth child.
    while (index.next && index.items.size() < count) {
        xmlNode *child = index.next;
        index.next = child->next;
        if (IsElementNamed(child, itemTag))
            index.items.push_back(child);
    }
}

xmlNode *TXMLDocument::ItemAt(xmlNode *parent, const std::string &itemTag, std::size_t index) {
    ItemIndex &items = IndexOf(parent, itemTag);
    // index + 1 would wrap to 0 at SIZE_MAX, so that index skips the walk and yields nullptr.
    if (index < SIZE_MAX)
        IndexUpTo(items, itemTag, index + 1);
    return index < items.items.size() ? items.items[index] : nullptr;
}

std::size_t TXMLDocument::ItemCount(xmlNode *parent, const std::string &itemTag) {
    ItemIndex &items = IndexOf(parent, itemTag);
    // SIZE_MAX walks to the last child, so later ItemAt calls never walk again.
    IndexUpTo(items, itemTag, SIZE_MAX);
    return items.items.size();
}

xmlNode *TXMLDocument::AppendElement(xmlNode *parent, const std::string &name) {
    xmlNode *child = xmlNewDocNode(m_doc, nullptr, X(name), nullptr);
    if (!child)
        throw EOutOfResources("Out of memory");
    xmlAddChild(parent, child);
    // An index whose walk has ended takes the new item itself; one still
    // walking reaches it, as it is the last child.
    for (auto it = m_itemIndexes.lower_bound({parent, std::string()});
         it != m_itemIndexes.end() && it->first.first == parent; ++it) {
        // An index still walking is skipped; otherwise the new item would be recorded twice.
        if (!it->second.next && IsElementNamed(child, it->first.second))
            it->second.items.push_back(child);
    }
    return child;
}

xmlNode *TXMLDocument::RootOfName(const std::string &tagName) const {
    xmlNode *root = xmlDocGetRootElement(m_doc);
    if (!root || !IsElementNamed(root, tagName))
        RaiseInterfaceNotSupported();
    return root;
}

// -------------------------------------------------------------------- TXMLNode

TXMLNode::TXMLNode(std::shared_ptr<TXMLDocument> document, xmlNode *node)
    : m_document(std::move(document)), m_node(node) {}

std::string TXMLNode::NodeName() const { return QualifiedName(m_node); }

std::string TXMLNode::Text() { return TextOf(m_node); }

void TXMLNode::SetText(const std::string &value) { SetTextOf(m_node, value); }

// Level 0 and format 1 dump the element with each child on its own line.
std::string TXMLNode::XML() const {
    xmlBuffer *buffer = xmlBufferCreate();
    if (!buffer)
        throw EOutOfResources("Out of memory");
    xmlOutputBuffer *out = xmlOutputBufferCreateBuffer(buffer, nullptr);
    if (!out) {
        xmlBufferFree(buffer);
        throw EOutOfResources("Out of memory");
    }
    {
        ScopedIndent indent("\t");
        // With an encoding named, characters beyond ASCII stay as they are
        // instead of turning into character references.
        xmlNodeDumpOutput(out, m_document->Handle(), m_node, 0, 1, "UTF-8");
    }
    // Closing the output buffer flushes it into buffer. The buffer is freed separately after its
    // content is copied.
    xmlOutputBufferClose(out);
    std::string markup = S(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    return markup;
}

bool TXMLNode::HasAttribute(const std::string &name) const { return xmlHasNsProp(m_node, X(name), nullptr) != nullptr; }

std::string TXMLNode::Attribute(const std::string &name) {
    // A read of a missing attribute writes it, so a later save contains it with the empty value.
    if (!HasAttribute(name)) {
        SetAttribute(name, "");
        return "";
    }
    return Owned(xmlGetNoNsProp(m_node, X(name)));
}

void TXMLNode::SetAttribute(const std::string &name, const std::string &value) {
    // The value is stored as it stands (UTF-8, as for texts); the serialiser escapes it.
    if (!xmlSetNsProp(m_node, nullptr, X(name), X(AnsiTextToUtf8(value))))
        throw EXMLDocError("Attribute \"" + name + "\" cannot be set");
}

std::shared_ptr<IXMLNode> TXMLNode::ChildNode(const std::string &name) {
    // Only direct children are searched, and the first match wins. The name is never missing on
    // return, so ChildNode never returns null.
    for (xmlNode *child = m_node->children; child; child = child->next)
        if (IsElementNamed(child, name))
            return Bind(child);
    // Appending through the document keeps any list index of this node current.
    return Bind(m_document->AppendElement(m_node, name));
}

std::string TXMLNode::ChildText(const std::string &name) { return ChildNode(name)->Text(); }

void TXMLNode::SetChildText(const std::string &name, const std::string &value) { ChildNode(name)->SetText(value); }

std::shared_ptr<IXMLNode> TXMLNode::Bind(xmlNode *node) const {
    const std::string name = QualifiedName(node);
    // The classes are the ones registered on this node, the parent. The first registration for a
    // name wins.
    for (const auto &[tag, factory] : m_childClasses)
        if (tag == name)
            return factory(m_document, node);
    // Names without a registered class bind to a plain TXMLNode.
    return Create<TXMLNode>(m_document, node);
}

// ---------------------------------------------------------- TXMLNodeCollection

int TXMLNodeCollection::Count() {
    const std::size_t count = OwnerDocument()->ItemCount(Handle(), m_itemTag);
    // Count returns int, so larger counts are clamped to INT32_MAX.
    return count > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(count);
}

std::shared_ptr<IXMLNode> TXMLNodeCollection::Item(int index) {
    // A negative index and an index past the last item both reach the EListError below.
    if (index >= 0)
        if (xmlNode *item = OwnerDocument()->ItemAt(Handle(), m_itemTag, static_cast<std::size_t>(index)))
            return Bind(item);
    throw EListError(Format("List index out of bounds (%d)", {index}));
}

std::shared_ptr<IXMLNode> TXMLNodeCollection::Add() {
    // AppendElement adds the new item to a finished index, so Count and Item see it at once.
    return Bind(OwnerDocument()->AppendElement(Handle(), m_itemTag));
}

} // namespace platform
