#pragma once
// The typed model of the settings file "muralto.xml": one binding class and one
// interface per element, reached from the root interface IXMLMuraltoType.
//
//   auto ConfigXML = LoadSettingsDocument(platform::ProgramFolder() + "muralto.xml");
//   std::string host = ConfigXML->Get_Systargets()->Get_Host();
//   auto lines = ConfigXML->Get_Themes()->Get_Lines();
//   for (int i = 0; i < lines->Count(); ++i) use(lines->Item(i)->Text());
//   ConfigXML->Get_Sysdef()->Set_Version("2.0.3.10");
//   ConfigXML->OwnerDocument()->SaveToFile(fileName);
//
// Reading a missing element or attribute creates it, empty, in the document in
// memory; nothing reaches the file unless the document is saved. The document
// lives as long as any interface of one of its nodes is held.

#include "shared/XMLBinding.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class IXMLSysdefType;
class IXMLSystargetsType;
class IXMLMailprotType;
class IXMLThemesType;
class IXMLLinesType;
class IXMLBannerType;
class IXMLMinibannerType;

// ------------------------------------------------------------------ interfaces

class IXMLMuraltoType : public virtual platform::IXMLNode {
public:
    virtual std::shared_ptr<IXMLSysdefType> Get_Sysdef() = 0;
    virtual std::shared_ptr<IXMLSystargetsType> Get_Systargets() = 0;
    virtual std::shared_ptr<IXMLThemesType> Get_Themes() = 0;
    virtual std::shared_ptr<IXMLBannerType> Get_Banner() = 0;
    virtual std::shared_ptr<IXMLMinibannerType> Get_Minibanner() = 0;
};

class IXMLSysdefType : public virtual platform::IXMLNode {
public:
    virtual std::string Get_Appname() = 0;
    virtual std::string Get_Version() = 0;
    virtual std::string Get_Date() = 0;
    virtual std::string Get_Copyright() = 0;
    virtual void Set_Appname(const std::string &Value) = 0;
    virtual void Set_Version(const std::string &Value) = 0;
    virtual void Set_Date(const std::string &Value) = 0;
    virtual void Set_Copyright(const std::string &Value) = 0;
};

class IXMLSystargetsType : public virtual platform::IXMLNode {
public:
    virtual std::string Get_Scriptext() = 0;
    virtual std::string Get_Host() = 0;
    virtual std::string Get_Netfile() = 0;
    virtual std::string Get_Homeurl() = 0;
    virtual std::string Get_Mailto() = 0;
    virtual std::shared_ptr<IXMLMailprotType> Get_Mailprot() = 0;
    virtual std::string Get_Defaultimage() = 0;
    virtual std::string Get_Downloadpic() = 0;
    virtual std::string Get_Installpack() = 0;
    virtual std::string Get_Hint() = 0;
    virtual std::string Get_Extensions() = 0;
    virtual void Set_Scriptext(const std::string &Value) = 0;
    virtual void Set_Host(const std::string &Value) = 0;
    virtual void Set_Netfile(const std::string &Value) = 0;
    virtual void Set_Homeurl(const std::string &Value) = 0;
    virtual void Set_Mailto(const std::string &Value) = 0;
    virtual void Set_Defaultimage(const std::string &Value) = 0;
    virtual void Set_Downloadpic(const std::string &Value) = 0;
    virtual void Set_Installpack(const std::string &Value) = 0;
    virtual void Set_Hint(const std::string &Value) = 0;
    virtual void Set_Extensions(const std::string &Value) = 0;
};

// Its own text (IXMLNode::Text) is the mail server word.
class IXMLMailprotType : public virtual platform::IXMLNode {
public:
    virtual std::string Get_User() = 0;
    virtual std::string Get_Pass() = 0;
    virtual void Set_User(const std::string &Value) = 0;
    virtual void Set_Pass(const std::string &Value) = 0;
};

class IXMLThemesType : public virtual platform::IXMLNode {
public:
    virtual std::string Get_Location() = 0;
    virtual std::string Get_Document() = 0;
    virtual std::shared_ptr<IXMLLinesType> Get_Lines() = 0;
    virtual void Set_Location(const std::string &Value) = 0;
    virtual void Set_Document(const std::string &Value) = 0;
};

// The theme names: the node-collection operations over its `line` items.
class IXMLLinesType : public virtual platform::IXMLNodeCollection {};

// The banner and the mini banner have one shape and an interface each.
class IXMLBannerShape : public virtual platform::IXMLNode {
public:
    virtual std::string Get_Url() = 0;
    virtual std::string Get_Picture() = 0;
    virtual std::string Get_Hint() = 0;
    virtual void Set_Url(const std::string &Value) = 0;
    virtual void Set_Picture(const std::string &Value) = 0;
    virtual void Set_Hint(const std::string &Value) = 0;
};

class IXMLBannerType : public IXMLBannerShape {};
class IXMLMinibannerType : public IXMLBannerShape {};

// --------------------------------------------------------------------- classes

class TXMLMuraltoType : public platform::TXMLNode, public IXMLMuraltoType {
public:
    using platform::TXMLNode::TXMLNode;
    void AfterConstruction() override;
    std::shared_ptr<IXMLSysdefType> Get_Sysdef() override;
    std::shared_ptr<IXMLSystargetsType> Get_Systargets() override;
    std::shared_ptr<IXMLThemesType> Get_Themes() override;
    std::shared_ptr<IXMLBannerType> Get_Banner() override;
    std::shared_ptr<IXMLMinibannerType> Get_Minibanner() override;
};

class TXMLSysdefType : public platform::TXMLNode, public IXMLSysdefType {
public:
    using platform::TXMLNode::TXMLNode;
    std::string Get_Appname() override;
    std::string Get_Version() override;
    std::string Get_Date() override;
    std::string Get_Copyright() override;
    void Set_Appname(const std::string &Value) override;
    void Set_Version(const std::string &Value) override;
    void Set_Date(const std::string &Value) override;
    void Set_Copyright(const std::string &Value) override;
};

class TXMLSystargetsType : public platform::TXMLNode, public IXMLSystargetsType {
public:
    using platform::TXMLNode::TXMLNode;
    void AfterConstruction() override;
    std::string Get_Scriptext() override;
    std::string Get_Host() override;
    std::string Get_Netfile() override;
    std::string Get_Homeurl() override;
    std::string Get_Mailto() override;
    std::shared_ptr<IXMLMailprotType> Get_Mailprot() override;
    std::string Get_Defaultimage() override;
    std::string Get_Downloadpic() override;
    std::string Get_Installpack() override;
    std::string Get_Hint() override;
    std::string Get_Extensions() override;
    void Set_Scriptext(const std::string &Value) override;
    void Set_Host(const std::string &Value) override;
    void Set_Netfile(const std::string &Value) override;
    void Set_Homeurl(const std::string &Value) override;
    void Set_Mailto(const std::string &Value) override;
    void Set_Defaultimage(const std::string &Value) override;
    void Set_Downloadpic(const std::string &Value) override;
    void Set_Installpack(const std::string &Value) override;
    void Set_Hint(const std::string &Value) override;
    void Set_Extensions(const std::string &Value) override;
};

class TXMLMailprotType : public platform::TXMLNode, public IXMLMailprotType {
public:
    using platform::TXMLNode::TXMLNode;
    std::string Get_User() override;
    std::string Get_Pass() override;
    void Set_User(const std::string &Value) override;
    void Set_Pass(const std::string &Value) override;
};

class TXMLThemesType : public platform::TXMLNode, public IXMLThemesType {
public:
    using platform::TXMLNode::TXMLNode;
    void AfterConstruction() override;
    std::string Get_Location() override;
    std::string Get_Document() override;
    std::shared_ptr<IXMLLinesType> Get_Lines() override;
    void Set_Location(const std::string &Value) override;
    void Set_Document(const std::string &Value) override;
};

class TXMLLinesType : public xml_binding::TLineList<IXMLLinesType> {
public:
    using TLineList::TLineList;
};

template <class Interface>
class TXMLBannerShape : public platform::TXMLNode, public Interface {
public:
    using platform::TXMLNode::TXMLNode;
    std::string Get_Url() override { return ChildText("url"); }
    std::string Get_Picture() override { return ChildText("picture"); }
    std::string Get_Hint() override { return ChildText("hint"); }
    void Set_Url(const std::string &Value) override { SetChildText("url", Value); }
    void Set_Picture(const std::string &Value) override { SetChildText("picture", Value); }
    void Set_Hint(const std::string &Value) override { SetChildText("hint", Value); }
};

class TXMLBannerType : public TXMLBannerShape<IXMLBannerType> {
public:
    using TXMLBannerShape::TXMLBannerShape;
};

class TXMLMinibannerType : public TXMLBannerShape<IXMLMinibannerType> {
public:
    using TXMLBannerShape::TXMLBannerShape;
};

// ------------------------------------------------------------------ the loader

// The largest settings document loaded. A real one, with the most themes the
// console shows, is a few tens of kilobytes; a larger one is refused like a
// document that is not well-formed.
inline constexpr std::size_t MaxSettingsDocumentSize = 512 * 1024;

// Opens and parses the file and binds its root element `muralto`. A file that
// is missing, unreadable, larger than MaxSettingsDocumentSize or not
// well-formed fails with EDOMParseError (the reason); a root of another name
// fails with EIntfCastError "Interface not supported". Never returns an empty
// pointer.
std::shared_ptr<IXMLMuraltoType> LoadSettingsDocument(const std::string &FileName);
// The same for a settings document given as its bytes (a download not yet
// stored), under the same size limit.
std::shared_ptr<IXMLMuraltoType> LoadSettingsXML(std::string_view text);
