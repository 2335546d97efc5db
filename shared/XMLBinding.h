#pragma once
// The binding shapes that the settings and the language models repeat: lists of
// `line` items, with or without a title attribute, and elements whose one value
// is an attribute. Each element still has its own interface and class name; the
// templates only carry the shared implementation.

#include "platform/XMLDoc.h"

#include <string>

namespace xml_binding {

inline constexpr char kLineTag[] = "line";
inline constexpr char kCaption[] = "caption";
inline constexpr char kCaptionUpper[] = "Caption";
inline constexpr char kText[] = "text";

// A list whose items are plain `line` nodes.
template <class Interface>
class TLineList : public platform::TXMLNodeCollection, public Interface {
public:
    using platform::TXMLNodeCollection::TXMLNodeCollection;
    void AfterConstruction() override { SetItemTag(kLineTag); }
};

// The interface of a list with a title attribute.
class IXMLCaptionList : public virtual platform::IXMLNodeCollection {
public:
    virtual std::string Get_Caption() = 0;
    virtual void Set_Caption(const std::string &Value) = 0;
};

template <class Interface, const char *AttributeName>
class TCaptionList : public TLineList<Interface> {
public:
    using TLineList<Interface>::TLineList;
    std::string Get_Caption() override { return this->Attribute(AttributeName); }
    void Set_Caption(const std::string &Value) override { this->SetAttribute(AttributeName, Value); }
};

// The interfaces of elements whose value is their `caption` or `text` attribute.
class IXMLCaptionElement : public virtual platform::IXMLNode {
public:
    virtual std::string Get_Caption() = 0;
    virtual void Set_Caption(const std::string &Value) = 0;
};

class IXMLTextElement : public virtual platform::IXMLNode {
public:
    virtual std::string Get_Text() = 0;
    virtual void Set_Text(const std::string &Value) = 0;
};

template <class Interface>
class TCaptionElement : public platform::TXMLNode, public Interface {
public:
    using platform::TXMLNode::TXMLNode;
    std::string Get_Caption() override { return Attribute(kCaption); }
    void Set_Caption(const std::string &Value) override { SetAttribute(kCaption, Value); }
};

template <class Interface>
class TTextElement : public platform::TXMLNode, public Interface {
public:
    using platform::TXMLNode::TXMLNode;
    std::string Get_Text() override { return Attribute(kText); }
    void Set_Text(const std::string &Value) override { SetAttribute(kText, Value); }
};

} // namespace xml_binding
