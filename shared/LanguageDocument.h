/*
 * Declares the language model in two layers: pure interfaces, which callers use, and implementing
 * classes, which the binding builds. Leaf lists and elements take all their behaviour from the
 * xml_binding templates and differ only in type, so that each element has its own getter type.
 * Groups derive from platform::TXMLNode and implement their getters in the matching source,
 * registering child classes by element name. LoadLanguageDocument parses a file and returns the
 * root as IXMLApplangType, and every other node is reached from it through the group getters.
 */
#pragma once
// The typed model of a language file (root `applang`): the console's texts under
// `main`, the tray agent's under `agent`. Built by the same binding rule as the
// settings model (see xml_def.h and platform/XMLDoc.h): a missing element or
// attribute reads as the empty text and exists, empty, in memory afterwards; a
// list is read by Count() and Item(i)->Text(). Files in ISO-8859-1,
// windows-1252 or UTF-8 are decoded by their declaration; texts come out UTF-8.
//
//   auto LangXML = LoadLanguageDocument(platform::ProgramFolder() + Cfg.Lang);
//   auto file = LangXML->Get_Main()->Get_Menu()->Get_File();
//   std::string title = file->Get_Caption();          // attribute "Caption"
//   std::string open = file->Item(1)->Text();          // EListError past the end
//   std::string dialogTitle = LangXML->Get_Main()->Get_Setup()->Get_Caption();

#include "shared/XMLBinding.h"

#include <cstddef>
#include <memory>
#include <string>

// ------------------------------------------------------------------ interfaces

// Lists: the node-collection operations over their `line` items, and a title.
class IXMLFileType : public xml_binding::IXMLCaptionList {};
// Each list interface is an empty subclass of IXMLCaptionList. The empty body adds no member; it
// only gives each element its own type, so a getter cannot hand out one list where another is
// expected.
class IXMLBrowserType : public xml_binding::IXMLCaptionList {};
class IXMLHelpType : public xml_binding::IXMLCaptionList {};
class IXMLUpdateType : public xml_binding::IXMLCaptionList {};
class IXMLOrderType : public xml_binding::IXMLCaptionList {};
class IXMLConnType : public xml_binding::IXMLCaptionList {};
class IXMLDldpriorityType : public xml_binding::IXMLCaptionList {};
// These five lists have no title and take the node-collection operations directly. Virtual
// inheritance lets a class reach the collection base through more than one path and still hold it
// once.
class IXMLMenupopupType : public virtual platform::IXMLNodeCollection {};
class IXMLToolbar_hintType : public virtual platform::IXMLNodeCollection {};
class IXMLTextlinesType : public virtual platform::IXMLNodeCollection {};
class IXMLAgent_popupType : public virtual platform::IXMLNodeCollection {};
class IXMLAgent_textType : public virtual platform::IXMLNodeCollection {};

// Elements whose value is their `caption` attribute.
class IXMLMail_dressType : public xml_binding::IXMLCaptionElement {};
// Each caption element interface is empty and inherits all its members from IXMLCaptionElement.
// Distinct types keep, for example, the setup dialog's OK button apart from its cancel button.
class IXMLAutosetType : public xml_binding::IXMLCaptionElement {};
class IXMLIp_PortType : public xml_binding::IXMLCaptionElement {};
class IXMLDldtypeType : public xml_binding::IXMLCaptionElement {};
class IXMLImgdefaultType : public xml_binding::IXMLCaptionElement {};
class IXMLThemeType : public xml_binding::IXMLCaptionElement {};
class IXMLActivateType : public xml_binding::IXMLCaptionElement {};
class IXMLLangType : public xml_binding::IXMLCaptionElement {};
class IXMLBtnokType : public xml_binding::IXMLCaptionElement {};
class IXMLBtncancelType : public xml_binding::IXMLCaptionElement {};
class IXMLImg_popupType : public xml_binding::IXMLCaptionElement {};
// Filename through Btn_Cancel belong to the image-sharing group, IXMLImgshareType below.
class IXMLFilenameType : public xml_binding::IXMLCaptionElement {};
class IXMLCategoryType : public xml_binding::IXMLCaptionElement {};
class IXMLMessageType : public xml_binding::IXMLCaptionElement {};
class IXMLBtn_sendType : public xml_binding::IXMLCaptionElement {};
class IXMLBtn_CancelType : public xml_binding::IXMLCaptionElement {};
// The agent_ elements are reached through IXMLAgentType.
class IXMLAgent_headlineType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_connType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_scheduleType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_orderType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_last_timeType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_imgcurrentType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_imgcountType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_fileType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_priorityType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_minimizeType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_cancelType : public xml_binding::IXMLCaptionElement {};
class IXMLAgent_exitType : public xml_binding::IXMLCaptionElement {};

// Elements whose value is their `text` attribute.
class IXMLCopyrightType : public xml_binding::IXMLTextElement {};
class IXMLStatusType : public xml_binding::IXMLTextElement {};

// Groups.
class IXMLMainType;
// The groups are declared ahead because their getters return one another; for example,
// IXMLApplangType returns IXMLMainType before it is defined. std::shared_ptr needs only the
// declaration.
class IXMLAgentType;
class IXMLMenuType;
class IXMLSetupType;
class IXMLAboutType;
class IXMLImgshareType;

// The root group: `main` holds the console's texts and `agent` the tray agent's.
class IXMLApplangType : public virtual platform::IXMLNode {
public:
    // Returns the `main` child, the console's texts.
    virtual std::shared_ptr<IXMLMainType> Get_Main() = 0;
    // Returns the `agent` child, the tray agent's texts.
    virtual std::shared_ptr<IXMLAgentType> Get_Agent() = 0;
};

// The console group. Each getter returns its child element under that child's own interface, and
// Get_Caption and Set_Caption read and write the group's `caption` attribute.
class IXMLMainType : public virtual platform::IXMLNode {
public:
    virtual std::string Get_Caption() = 0;
    // The main menu, with titled lists and plain texts; see IXMLMenuType.
    virtual std::shared_ptr<IXMLMenuType> Get_Menu() = 0;
    // This list and the next two are untitled, read with Count() and Item(i)->Text() as the
    // example above shows.
    virtual std::shared_ptr<IXMLMenupopupType> Get_Menupopup() = 0;
    virtual std::shared_ptr<IXMLToolbar_hintType> Get_Toolbar_hint() = 0;
    virtual std::shared_ptr<IXMLTextlinesType> Get_Textlines() = 0;
    virtual std::shared_ptr<IXMLSetupType> Get_Setup() = 0;
    virtual std::shared_ptr<IXMLImg_popupType> Get_Img_popup() = 0;
    virtual std::shared_ptr<IXMLAboutType> Get_About() = 0;
    virtual std::shared_ptr<IXMLImgshareType> Get_Imgshare() = 0;
    virtual void Set_Caption(const std::string &Value) = 0;
};

// The menu group mixes kinds. file, browser and help are titled lists, while setup, apply and
// theme are plain strings, the text of a child element that the setters replace.
class IXMLMenuType : public virtual platform::IXMLNode {
public:
    virtual std::shared_ptr<IXMLFileType> Get_File() = 0;
    virtual std::shared_ptr<IXMLBrowserType> Get_Browser() = 0;
    // This is not the setup dialog; IXMLMainType::Get_Setup returns that group.
    virtual std::string Get_Setup() = 0;
    virtual std::string Get_Apply() = 0;
    virtual std::string Get_Theme() = 0;
    virtual std::shared_ptr<IXMLHelpType> Get_Help() = 0;
    virtual void Set_Setup(const std::string &Value) = 0;
    virtual void Set_Apply(const std::string &Value) = 0;
    virtual void Set_Theme(const std::string &Value) = 0;
};

// The setup dialog: four titled lists (update, order, conn, dldpriority) and single caption
// elements for the other fields and the two buttons.
class IXMLSetupType : public virtual platform::IXMLNode {
public:
    virtual std::string Get_Caption() = 0;
    virtual std::shared_ptr<IXMLMail_dressType> Get_Mail_dress() = 0;
    virtual std::shared_ptr<IXMLUpdateType> Get_Update() = 0;
    virtual std::shared_ptr<IXMLOrderType> Get_Order() = 0;
    virtual std::shared_ptr<IXMLConnType> Get_Conn() = 0;
    virtual std::shared_ptr<IXMLAutosetType> Get_Autoset() = 0;
    virtual std::shared_ptr<IXMLIp_PortType> Get_Ip_Port() = 0;
    virtual std::shared_ptr<IXMLDldtypeType> Get_Dldtype() = 0;
    virtual std::shared_ptr<IXMLDldpriorityType> Get_Dldpriority() = 0;
    virtual std::shared_ptr<IXMLImgdefaultType> Get_Imgdefault() = 0;
    // The dialog's theme field is a node, unlike the string from IXMLMenuType::Get_Theme.
    virtual std::shared_ptr<IXMLThemeType> Get_Theme() = 0;
    virtual std::shared_ptr<IXMLActivateType> Get_Activate() = 0;
    virtual std::shared_ptr<IXMLLangType> Get_Lang() = 0;
    virtual std::shared_ptr<IXMLBtnokType> Get_Btnok() = 0;
    virtual std::shared_ptr<IXMLBtncancelType> Get_Btncancel() = 0;
    virtual void Set_Caption(const std::string &Value) = 0;
};

class IXMLAboutType : public virtual platform::IXMLNode {
public:
    virtual std::shared_ptr<IXMLCopyrightType> Get_Copyright() = 0;
};

// The image-sharing group. Its mail_dress has the same type as the setup dialog's, so code written
// for one serves the other.
class IXMLImgshareType : public virtual platform::IXMLNode {
public:
    virtual std::string Get_Caption() = 0;
    virtual std::shared_ptr<IXMLFilenameType> Get_Filename() = 0;
    virtual std::shared_ptr<IXMLCategoryType> Get_Category() = 0;
    virtual std::shared_ptr<IXMLMail_dressType> Get_Mail_dress() = 0;
    virtual std::shared_ptr<IXMLMessageType> Get_Message() = 0;
    virtual std::shared_ptr<IXMLBtn_sendType> Get_Btn_send() = 0;
    virtual std::shared_ptr<IXMLBtn_CancelType> Get_Btn_Cancel() = 0;
    // `status` is a text element, read from `text` rather than `caption`.
    virtual std::shared_ptr<IXMLStatusType> Get_Status() = 0;
    virtual void Set_Caption(const std::string &Value) = 0;
};

// The tray agent's texts. agent_popup and agent_text are untitled lists, and every other getter
// returns a single caption element.
class IXMLAgentType : public virtual platform::IXMLNode {
public:
    // The agent group's title, taken from its `caption` attribute.
    virtual std::string Get_Caption() = 0;
    virtual std::shared_ptr<IXMLAgent_headlineType> Get_Agent_headline() = 0;
    virtual std::shared_ptr<IXMLAgent_popupType> Get_Agent_popup() = 0;
    virtual std::shared_ptr<IXMLAgent_connType> Get_Agent_conn() = 0;
    virtual std::shared_ptr<IXMLAgent_scheduleType> Get_Agent_schedule() = 0;
    virtual std::shared_ptr<IXMLAgent_orderType> Get_Agent_order() = 0;
    virtual std::shared_ptr<IXMLAgent_last_timeType> Get_Agent_last_time() = 0;
    virtual std::shared_ptr<IXMLAgent_imgcurrentType> Get_Agent_imgcurrent() = 0;
    virtual std::shared_ptr<IXMLAgent_imgcountType> Get_Agent_imgcount() = 0;
    virtual std::shared_ptr<IXMLAgent_fileType> Get_Agent_file() = 0;
    virtual std::shared_ptr<IXMLAgent_priorityType> Get_Agent_priority() = 0;
    virtual std::shared_ptr<IXMLAgent_minimizeType> Get_Agent_minimize() = 0;
    virtual std::shared_ptr<IXMLAgent_cancelType> Get_Agent_cancel() = 0;
    virtual std::shared_ptr<IXMLAgent_exitType> Get_Agent_exit() = 0;
    // An untitled list, like agent_popup.
    virtual std::shared_ptr<IXMLAgent_textType> Get_Agent_text() = 0;
    virtual void Set_Caption(const std::string &Value) = 0;
};

// --------------------------------------------------------------------- classes

class TXMLFileType : public xml_binding::TCaptionList<IXMLFileType, xml_binding::kCaptionUpper> {
public:
    using TCaptionList::TCaptionList;
};
// The second template argument names the title attribute: kCaption for these lists, and
// kCaptionUpper for the file menu list, whose title the example above reads from `Caption`.
class TXMLBrowserType : public xml_binding::TCaptionList<IXMLBrowserType, xml_binding::kCaption> {
public:
    using TCaptionList::TCaptionList;
};
class TXMLHelpType : public xml_binding::TCaptionList<IXMLHelpType, xml_binding::kCaption> {
public:
    using TCaptionList::TCaptionList;
};
class TXMLUpdateType : public xml_binding::TCaptionList<IXMLUpdateType, xml_binding::kCaption> {
public:
    using TCaptionList::TCaptionList;
};
class TXMLOrderType : public xml_binding::TCaptionList<IXMLOrderType, xml_binding::kCaption> {
public:
    using TCaptionList::TCaptionList;
};
class TXMLConnType : public xml_binding::TCaptionList<IXMLConnType, xml_binding::kCaption> {
public:
    using TCaptionList::TCaptionList;
};
class TXMLDldpriorityType : public xml_binding::TCaptionList<IXMLDldpriorityType, xml_binding::kCaption> {
public:
    using TCaptionList::TCaptionList;
};
// Untitled lists take all their behaviour from TLineList. The using-declaration inherits its
// constructors, so each class is built with the same arguments as TLineList.
class TXMLMenupopupType : public xml_binding::TLineList<IXMLMenupopupType> {
public:
    using TLineList::TLineList;
};
class TXMLToolbar_hintType : public xml_binding::TLineList<IXMLToolbar_hintType> {
public:
    using TLineList::TLineList;
};
class TXMLTextlinesType : public xml_binding::TLineList<IXMLTextlinesType> {
public:
    using TLineList::TLineList;
};
class TXMLAgent_popupType : public xml_binding::TLineList<IXMLAgent_popupType> {
public:
    using TLineList::TLineList;
};
class TXMLAgent_textType : public xml_binding::TLineList<IXMLAgent_textType> {
public:
    using TLineList::TLineList;
};

// Each caption element is TCaptionElement over its own interface, with the inherited constructors
// and nothing more.
class TXMLMail_dressType : public xml_binding::TCaptionElement<IXMLMail_dressType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAutosetType : public xml_binding::TCaptionElement<IXMLAutosetType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLIp_PortType : public xml_binding::TCaptionElement<IXMLIp_PortType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLDldtypeType : public xml_binding::TCaptionElement<IXMLDldtypeType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLImgdefaultType : public xml_binding::TCaptionElement<IXMLImgdefaultType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLThemeType : public xml_binding::TCaptionElement<IXMLThemeType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLActivateType : public xml_binding::TCaptionElement<IXMLActivateType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLLangType : public xml_binding::TCaptionElement<IXMLLangType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLBtnokType : public xml_binding::TCaptionElement<IXMLBtnokType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLBtncancelType : public xml_binding::TCaptionElement<IXMLBtncancelType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLImg_popupType : public xml_binding::TCaptionElement<IXMLImg_popupType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLFilenameType : public xml_binding::TCaptionElement<IXMLFilenameType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLCategoryType : public xml_binding::TCaptionElement<IXMLCategoryType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLMessageType : public xml_binding::TCaptionElement<IXMLMessageType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLBtn_sendType : public xml_binding::TCaptionElement<IXMLBtn_sendType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLBtn_CancelType : public xml_binding::TCaptionElement<IXMLBtn_CancelType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_headlineType : public xml_binding::TCaptionElement<IXMLAgent_headlineType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_connType : public xml_binding::TCaptionElement<IXMLAgent_connType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_scheduleType : public xml_binding::TCaptionElement<IXMLAgent_scheduleType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_orderType : public xml_binding::TCaptionElement<IXMLAgent_orderType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_last_timeType : public xml_binding::TCaptionElement<IXMLAgent_last_timeType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_imgcurrentType : public xml_binding::TCaptionElement<IXMLAgent_imgcurrentType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_imgcountType : public xml_binding::TCaptionElement<IXMLAgent_imgcountType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_fileType : public xml_binding::TCaptionElement<IXMLAgent_fileType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_priorityType : public xml_binding::TCaptionElement<IXMLAgent_priorityType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_minimizeType : public xml_binding::TCaptionElement<IXMLAgent_minimizeType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_cancelType : public xml_binding::TCaptionElement<IXMLAgent_cancelType> {
public:
    using TCaptionElement::TCaptionElement;
};
class TXMLAgent_exitType : public xml_binding::TCaptionElement<IXMLAgent_exitType> {
public:
    using TCaptionElement::TCaptionElement;
};

// As with the caption elements, these add nothing to TTextElement except their own interface type.
class TXMLCopyrightType : public xml_binding::TTextElement<IXMLCopyrightType> {
public:
    using TTextElement::TTextElement;
};
class TXMLStatusType : public xml_binding::TTextElement<IXMLStatusType> {
public:
    using TTextElement::TTextElement;
};

// Groups derive from TXMLNode for the tree behaviour and from their interface for the getters. The
// interfaces derive virtually from platform::IXMLNode, so a class that also reaches IXMLNode
// through TXMLNode holds it once.
class TXMLApplangType : public platform::TXMLNode, public IXMLApplangType {
public:
    using platform::TXMLNode::TXMLNode;
    // Registers the class of each child element by name; the getters depend on it to receive their
    // typed children.
    void AfterConstruction() override;
    // Fetch `main` and `agent` through the interfaces of the classes registered for them.
    std::shared_ptr<IXMLMainType> Get_Main() override;
    std::shared_ptr<IXMLAgentType> Get_Agent() override;
};

// The console group, which implements IXMLMainType over a TXMLNode in the same way that
// TXMLApplangType does.
class TXMLMainType : public platform::TXMLNode, public IXMLMainType {
public:
    using platform::TXMLNode::TXMLNode;
    void AfterConstruction() override;
    // Reads the lower-case `caption` attribute, which Set_Caption writes.
    std::string Get_Caption() override;
    std::shared_ptr<IXMLMenuType> Get_Menu() override;
    std::shared_ptr<IXMLMenupopupType> Get_Menupopup() override;
    std::shared_ptr<IXMLToolbar_hintType> Get_Toolbar_hint() override;
    std::shared_ptr<IXMLTextlinesType> Get_Textlines() override;
    // Returns the setup dialog group, the child `setup` of `main`.
    std::shared_ptr<IXMLSetupType> Get_Setup() override;
    std::shared_ptr<IXMLImg_popupType> Get_Img_popup() override;
    std::shared_ptr<IXMLAboutType> Get_About() override;
    std::shared_ptr<IXMLImgshareType> Get_Imgshare() override;
    void Set_Caption(const std::string &Value) override;
};

// Implements IXMLMenuType. Its three string getters go through element text, and its list getters
// through registered children.
class TXMLMenuType : public platform::TXMLNode, public IXMLMenuType {
public:
    using platform::TXMLNode::TXMLNode;
    void AfterConstruction() override;
    std::shared_ptr<IXMLFileType> Get_File() override;
    std::shared_ptr<IXMLBrowserType> Get_Browser() override;
    // Return the text of the child elements `setup`, `apply` and `theme`, not nodes.
    std::string Get_Setup() override;
    std::string Get_Apply() override;
    std::string Get_Theme() override;
    std::shared_ptr<IXMLHelpType> Get_Help() override;
    // Replace the text that the getters above return.
    void Set_Setup(const std::string &Value) override;
    void Set_Apply(const std::string &Value) override;
    void Set_Theme(const std::string &Value) override;
};

class TXMLSetupType : public platform::TXMLNode, public IXMLSetupType {
public:
    using platform::TXMLNode::TXMLNode;
    // Registers the fourteen children of the setup dialog.
    void AfterConstruction() override;
    std::string Get_Caption() override;
    // The same element type as TXMLImgshareType::Get_Mail_dress.
    std::shared_ptr<IXMLMail_dressType> Get_Mail_dress() override;
    std::shared_ptr<IXMLUpdateType> Get_Update() override;
    std::shared_ptr<IXMLOrderType> Get_Order() override;
    std::shared_ptr<IXMLConnType> Get_Conn() override;
    std::shared_ptr<IXMLAutosetType> Get_Autoset() override;
    std::shared_ptr<IXMLIp_PortType> Get_Ip_Port() override;
    std::shared_ptr<IXMLDldtypeType> Get_Dldtype() override;
    std::shared_ptr<IXMLDldpriorityType> Get_Dldpriority() override;
    std::shared_ptr<IXMLImgdefaultType> Get_Imgdefault() override;
    std::shared_ptr<IXMLThemeType> Get_Theme() override;
    std::shared_ptr<IXMLActivateType> Get_Activate() override;
    std::shared_ptr<IXMLLangType> Get_Lang() override;
    std::shared_ptr<IXMLBtnokType> Get_Btnok() override;
    std::shared_ptr<IXMLBtncancelType> Get_Btncancel() override;
    void Set_Caption(const std::string &Value) override;
};

class TXMLAboutType : public platform::TXMLNode, public IXMLAboutType {
public:
    using platform::TXMLNode::TXMLNode;
    void AfterConstruction() override;
    std::shared_ptr<IXMLCopyrightType> Get_Copyright() override;
};

class TXMLImgshareType : public platform::TXMLNode, public IXMLImgshareType {
public:
    using platform::TXMLNode::TXMLNode;
    // Registers seven children: filename, category, mail_dress, message, btn_send, btn_Cancel and
    // status.
    void AfterConstruction() override;
    std::string Get_Caption() override;
    std::shared_ptr<IXMLFilenameType> Get_Filename() override;
    std::shared_ptr<IXMLCategoryType> Get_Category() override;
    std::shared_ptr<IXMLMail_dressType> Get_Mail_dress() override;
    std::shared_ptr<IXMLMessageType> Get_Message() override;
    std::shared_ptr<IXMLBtn_sendType> Get_Btn_send() override;
    std::shared_ptr<IXMLBtn_CancelType> Get_Btn_Cancel() override;
    std::shared_ptr<IXMLStatusType> Get_Status() override;
    void Set_Caption(const std::string &Value) override;
};

class TXMLAgentType : public platform::TXMLNode, public IXMLAgentType {
public:
    using platform::TXMLNode::TXMLNode;
    // Registers the fourteen agent children.
    void AfterConstruction() override;
    std::string Get_Caption() override;
    std::shared_ptr<IXMLAgent_headlineType> Get_Agent_headline() override;
    // agent_popup comes back as an untitled list.
    std::shared_ptr<IXMLAgent_popupType> Get_Agent_popup() override;
    std::shared_ptr<IXMLAgent_connType> Get_Agent_conn() override;
    std::shared_ptr<IXMLAgent_scheduleType> Get_Agent_schedule() override;
    std::shared_ptr<IXMLAgent_orderType> Get_Agent_order() override;
    std::shared_ptr<IXMLAgent_last_timeType> Get_Agent_last_time() override;
    std::shared_ptr<IXMLAgent_imgcurrentType> Get_Agent_imgcurrent() override;
    std::shared_ptr<IXMLAgent_imgcountType> Get_Agent_imgcount() override;
    std::shared_ptr<IXMLAgent_fileType> Get_Agent_file() override;
    std::shared_ptr<IXMLAgent_priorityType> Get_Agent_priority() override;
    std::shared_ptr<IXMLAgent_minimizeType> Get_Agent_minimize() override;
    std::shared_ptr<IXMLAgent_cancelType> Get_Agent_cancel() override;
    std::shared_ptr<IXMLAgent_exitType> Get_Agent_exit() override;
    // agent_text is the agent's other untitled list.
    std::shared_ptr<IXMLAgent_textType> Get_Agent_text() override;
    void Set_Caption(const std::string &Value) override;
};

// ------------------------------------------------------------------ the loader

// The largest language file loaded. A complete one is a few kilobytes, long
// translations included; a larger one is refused like a file that is not
// well-formed.
inline constexpr std::size_t MaxLanguageDocumentSize = 512 * 1024;

// Opens and parses the file and binds its root element `applang`. A file that
// is missing, unreadable, larger than MaxLanguageDocumentSize or not
// well-formed fails with EDOMParseError (the reason); a root of another name
// fails with EIntfCastError "Interface not supported". Never returns an empty
// pointer.
std::shared_ptr<IXMLApplangType> LoadLanguageDocument(const std::string &FileName);
