/*
 * Implements the group nodes of the language model. Each group's AfterConstruction registers, by
 * element name, the class that each child is built as. Each getter then fetches the child by the
 * same name through ChildAs as the requested interface, or reads and writes an attribute or a
 * child element's text. LoadLanguageDocument is the entry point: it parses the file and binds the
 * root, and every deeper node is reached through these getters.
 */
#include "shared/LanguageDocument.h"

// ----------------------------------------------------------- TXMLApplangType

void TXMLApplangType::AfterConstruction() {
    // The names registered here are the ones the getters below pass to ChildAs, so the two must
    // always be changed together.
    RegisterChildNode<TXMLMainType>("main");
    RegisterChildNode<TXMLAgentType>("agent");
}

// By the binding rule, a missing `main` or `agent` is made, empty, in memory. Reading a language
// file can therefore add nodes to the tree it holds.
std::shared_ptr<IXMLMainType> TXMLApplangType::Get_Main() { return ChildAs<IXMLMainType>("main"); }
std::shared_ptr<IXMLAgentType> TXMLApplangType::Get_Agent() { return ChildAs<IXMLAgentType>("agent"); }

// -------------------------------------------------------------- TXMLMainType

void TXMLMainType::AfterConstruction() {
    // Eight children are bound here. `caption` is an attribute, not a child, so it is not
    // registered.
    RegisterChildNode<TXMLMenuType>("menu");
    RegisterChildNode<TXMLMenupopupType>("menupopup");
    RegisterChildNode<TXMLToolbar_hintType>("toolbar_hint");
    RegisterChildNode<TXMLTextlinesType>("textlines");
    RegisterChildNode<TXMLSetupType>("setup");
    RegisterChildNode<TXMLImg_popupType>("img_popup");
    RegisterChildNode<TXMLAboutType>("about");
    RegisterChildNode<TXMLImgshareType>("imgshare");
}

// The attribute name is lower-case `caption`, unlike the `Caption` that the file menu list reads.
std::string TXMLMainType::Get_Caption() { return Attribute("caption"); }
// Returns the child registered above as TXMLMenuType, seen through IXMLMenuType.
std::shared_ptr<IXMLMenuType> TXMLMainType::Get_Menu() { return ChildAs<IXMLMenuType>("menu"); }
std::shared_ptr<IXMLMenupopupType> TXMLMainType::Get_Menupopup() { return ChildAs<IXMLMenupopupType>("menupopup"); }
std::shared_ptr<IXMLToolbar_hintType> TXMLMainType::Get_Toolbar_hint() {
    return ChildAs<IXMLToolbar_hintType>("toolbar_hint");
}
// Textlines is an untitled list, read with Count() and Item(i)->Text().
std::shared_ptr<IXMLTextlinesType> TXMLMainType::Get_Textlines() { return ChildAs<IXMLTextlinesType>("textlines"); }
std::shared_ptr<IXMLSetupType> TXMLMainType::Get_Setup() { return ChildAs<IXMLSetupType>("setup"); }
std::shared_ptr<IXMLImg_popupType> TXMLMainType::Get_Img_popup() { return ChildAs<IXMLImg_popupType>("img_popup"); }
std::shared_ptr<IXMLAboutType> TXMLMainType::Get_About() { return ChildAs<IXMLAboutType>("about"); }
std::shared_ptr<IXMLImgshareType> TXMLMainType::Get_Imgshare() { return ChildAs<IXMLImgshareType>("imgshare"); }
void TXMLMainType::Set_Caption(const std::string &Value) { SetAttribute("caption", Value); }

// -------------------------------------------------------------- TXMLMenuType

void TXMLMenuType::AfterConstruction() {
    // Only the three list children are registered. setup, apply and theme are plain text elements
    // read by ChildText.
    RegisterChildNode<TXMLFileType>("file");
    RegisterChildNode<TXMLBrowserType>("browser");
    RegisterChildNode<TXMLHelpType>("help");
}

std::shared_ptr<IXMLFileType> TXMLMenuType::Get_File() { return ChildAs<IXMLFileType>("file"); }
std::shared_ptr<IXMLBrowserType> TXMLMenuType::Get_Browser() { return ChildAs<IXMLBrowserType>("browser"); }
// This `setup` is a text element under `menu`, not the setup dialog group that
// TXMLMainType::Get_Setup returns.
std::string TXMLMenuType::Get_Setup() { return ChildText("setup"); }
std::string TXMLMenuType::Get_Apply() { return ChildText("apply"); }
std::string TXMLMenuType::Get_Theme() { return ChildText("theme"); }
std::shared_ptr<IXMLHelpType> TXMLMenuType::Get_Help() { return ChildAs<IXMLHelpType>("help"); }
// The setters write the same child element text that the getters above read.
void TXMLMenuType::Set_Setup(const std::string &Value) { SetChildText("setup", Value); }
void TXMLMenuType::Set_Apply(const std::string &Value) { SetChildText("apply", Value); }
void TXMLMenuType::Set_Theme(const std::string &Value) { SetChildText("theme", Value); }

// ------------------------------------------------------------- TXMLSetupType

void TXMLSetupType::AfterConstruction() {
    // Fourteen children: list types for update, order, conn and dldpriority, and caption elements
    // for the other ten.
    RegisterChildNode<TXMLMail_dressType>("mail_dress");
    RegisterChildNode<TXMLUpdateType>("update");
    RegisterChildNode<TXMLOrderType>("order");
    RegisterChildNode<TXMLConnType>("conn");
    RegisterChildNode<TXMLAutosetType>("autoset");
    // The name keeps its mixed case, `ip_Port`, and Get_Ip_Port passes the same spelling.
    RegisterChildNode<TXMLIp_PortType>("ip_Port");
    RegisterChildNode<TXMLDldtypeType>("dldtype");
    RegisterChildNode<TXMLDldpriorityType>("dldpriority");
    RegisterChildNode<TXMLImgdefaultType>("imgdefault");
    // This `theme` is a caption element, unlike the text element `theme` under `menu`.
    RegisterChildNode<TXMLThemeType>("theme");
    RegisterChildNode<TXMLActivateType>("activate");
    RegisterChildNode<TXMLLangType>("lang");
    RegisterChildNode<TXMLBtnokType>("btnok");
    RegisterChildNode<TXMLBtncancelType>("btncancel");
}

std::string TXMLSetupType::Get_Caption() { return Attribute("caption"); }
std::shared_ptr<IXMLMail_dressType> TXMLSetupType::Get_Mail_dress() {
    return ChildAs<IXMLMail_dressType>("mail_dress");
}
std::shared_ptr<IXMLUpdateType> TXMLSetupType::Get_Update() { return ChildAs<IXMLUpdateType>("update"); }
std::shared_ptr<IXMLOrderType> TXMLSetupType::Get_Order() { return ChildAs<IXMLOrderType>("order"); }
std::shared_ptr<IXMLConnType> TXMLSetupType::Get_Conn() { return ChildAs<IXMLConnType>("conn"); }
std::shared_ptr<IXMLAutosetType> TXMLSetupType::Get_Autoset() { return ChildAs<IXMLAutosetType>("autoset"); }
std::shared_ptr<IXMLIp_PortType> TXMLSetupType::Get_Ip_Port() { return ChildAs<IXMLIp_PortType>("ip_Port"); }
std::shared_ptr<IXMLDldtypeType> TXMLSetupType::Get_Dldtype() { return ChildAs<IXMLDldtypeType>("dldtype"); }
std::shared_ptr<IXMLDldpriorityType> TXMLSetupType::Get_Dldpriority() {
    return ChildAs<IXMLDldpriorityType>("dldpriority");
}
std::shared_ptr<IXMLImgdefaultType> TXMLSetupType::Get_Imgdefault() {
    return ChildAs<IXMLImgdefaultType>("imgdefault");
}
std::shared_ptr<IXMLThemeType> TXMLSetupType::Get_Theme() { return ChildAs<IXMLThemeType>("theme"); }
std::shared_ptr<IXMLActivateType> TXMLSetupType::Get_Activate() { return ChildAs<IXMLActivateType>("activate"); }
std::shared_ptr<IXMLLangType> TXMLSetupType::Get_Lang() { return ChildAs<IXMLLangType>("lang"); }
std::shared_ptr<IXMLBtnokType> TXMLSetupType::Get_Btnok() { return ChildAs<IXMLBtnokType>("btnok"); }
std::shared_ptr<IXMLBtncancelType> TXMLSetupType::Get_Btncancel() { return ChildAs<IXMLBtncancelType>("btncancel"); }
void TXMLSetupType::Set_Caption(const std::string &Value) { SetAttribute("caption", Value); }

// ------------------------------------------------------------- TXMLAboutType

void TXMLAboutType::AfterConstruction() { RegisterChildNode<TXMLCopyrightType>("copyright"); }

std::shared_ptr<IXMLCopyrightType> TXMLAboutType::Get_Copyright() { return ChildAs<IXMLCopyrightType>("copyright"); }

// ---------------------------------------------------------- TXMLImgshareType

void TXMLImgshareType::AfterConstruction() {
    RegisterChildNode<TXMLFilenameType>("filename");
    RegisterChildNode<TXMLCategoryType>("category");
    // The same TXMLMail_dressType class serves `mail_dress` here and under `setup`. The two
    // elements are separate nodes, each with its own caption.
    RegisterChildNode<TXMLMail_dressType>("mail_dress");
    RegisterChildNode<TXMLMessageType>("message");
    RegisterChildNode<TXMLBtn_sendType>("btn_send");
    // `btn_Cancel` keeps its capital C, unlike `btncancel` in the setup dialog.
    RegisterChildNode<TXMLBtn_CancelType>("btn_Cancel");
    // `status` is a text element, read from its `text` attribute rather than `caption`.
    RegisterChildNode<TXMLStatusType>("status");
}

std::string TXMLImgshareType::Get_Caption() { return Attribute("caption"); }
std::shared_ptr<IXMLFilenameType> TXMLImgshareType::Get_Filename() { return ChildAs<IXMLFilenameType>("filename"); }
std::shared_ptr<IXMLCategoryType> TXMLImgshareType::Get_Category() { return ChildAs<IXMLCategoryType>("category"); }
std::shared_ptr<IXMLMail_dressType> TXMLImgshareType::Get_Mail_dress() {
    return ChildAs<IXMLMail_dressType>("mail_dress");
}
std::shared_ptr<IXMLMessageType> TXMLImgshareType::Get_Message() { return ChildAs<IXMLMessageType>("message"); }
std::shared_ptr<IXMLBtn_sendType> TXMLImgshareType::Get_Btn_send() { return ChildAs<IXMLBtn_sendType>("btn_send"); }
std::shared_ptr<IXMLBtn_CancelType> TXMLImgshareType::Get_Btn_Cancel() {
    return ChildAs<IXMLBtn_CancelType>("btn_Cancel");
}
std::shared_ptr<IXMLStatusType> TXMLImgshareType::Get_Status() { return ChildAs<IXMLStatusType>("status"); }
void TXMLImgshareType::Set_Caption(const std::string &Value) { SetAttribute("caption", Value); }

// ------------------------------------------------------------- TXMLAgentType

void TXMLAgentType::AfterConstruction() {
    // Fourteen children: `agent_popup` and `agent_text` are untitled line lists, and the other
    // twelve are caption elements.
    RegisterChildNode<TXMLAgent_headlineType>("agent_headline");
    RegisterChildNode<TXMLAgent_popupType>("agent_popup");
    RegisterChildNode<TXMLAgent_connType>("agent_conn");
    RegisterChildNode<TXMLAgent_scheduleType>("agent_schedule");
    RegisterChildNode<TXMLAgent_orderType>("agent_order");
    RegisterChildNode<TXMLAgent_last_timeType>("agent_last_time");
    RegisterChildNode<TXMLAgent_imgcurrentType>("agent_imgcurrent");
    RegisterChildNode<TXMLAgent_imgcountType>("agent_imgcount");
    RegisterChildNode<TXMLAgent_fileType>("agent_file");
    RegisterChildNode<TXMLAgent_priorityType>("agent_priority");
    RegisterChildNode<TXMLAgent_minimizeType>("agent_minimize");
    RegisterChildNode<TXMLAgent_cancelType>("agent_cancel");
    RegisterChildNode<TXMLAgent_exitType>("agent_exit");
    RegisterChildNode<TXMLAgent_textType>("agent_text");
}

// The agent group's own title, taken from its `caption` attribute.
std::string TXMLAgentType::Get_Caption() { return Attribute("caption"); }
std::shared_ptr<IXMLAgent_headlineType> TXMLAgentType::Get_Agent_headline() {
    return ChildAs<IXMLAgent_headlineType>("agent_headline");
}
std::shared_ptr<IXMLAgent_popupType> TXMLAgentType::Get_Agent_popup() {
    return ChildAs<IXMLAgent_popupType>("agent_popup");
}
std::shared_ptr<IXMLAgent_connType> TXMLAgentType::Get_Agent_conn() {
    return ChildAs<IXMLAgent_connType>("agent_conn");
}
std::shared_ptr<IXMLAgent_scheduleType> TXMLAgentType::Get_Agent_schedule() {
    return ChildAs<IXMLAgent_scheduleType>("agent_schedule");
}
std::shared_ptr<IXMLAgent_orderType> TXMLAgentType::Get_Agent_order() {
    return ChildAs<IXMLAgent_orderType>("agent_order");
}
std::shared_ptr<IXMLAgent_last_timeType> TXMLAgentType::Get_Agent_last_time() {
    return ChildAs<IXMLAgent_last_timeType>("agent_last_time");
}
std::shared_ptr<IXMLAgent_imgcurrentType> TXMLAgentType::Get_Agent_imgcurrent() {
    return ChildAs<IXMLAgent_imgcurrentType>("agent_imgcurrent");
}
std::shared_ptr<IXMLAgent_imgcountType> TXMLAgentType::Get_Agent_imgcount() {
    return ChildAs<IXMLAgent_imgcountType>("agent_imgcount");
}
std::shared_ptr<IXMLAgent_fileType> TXMLAgentType::Get_Agent_file() {
    return ChildAs<IXMLAgent_fileType>("agent_file");
}
std::shared_ptr<IXMLAgent_priorityType> TXMLAgentType::Get_Agent_priority() {
    return ChildAs<IXMLAgent_priorityType>("agent_priority");
}
std::shared_ptr<IXMLAgent_minimizeType> TXMLAgentType::Get_Agent_minimize() {
    return ChildAs<IXMLAgent_minimizeType>("agent_minimize");
}
std::shared_ptr<IXMLAgent_cancelType> TXMLAgentType::Get_Agent_cancel() {
    return ChildAs<IXMLAgent_cancelType>("agent_cancel");
}
std::shared_ptr<IXMLAgent_exitType> TXMLAgentType::Get_Agent_exit() {
    return ChildAs<IXMLAgent_exitType>("agent_exit");
}
std::shared_ptr<IXMLAgent_textType> TXMLAgentType::Get_Agent_text() {
    return ChildAs<IXMLAgent_textType>("agent_text");
}
void TXMLAgentType::Set_Caption(const std::string &Value) { SetAttribute("caption", Value); }

// ------------------------------------------------------------------ the loader

std::shared_ptr<IXMLApplangType> LoadLanguageDocument(const std::string &FileName) {
    // LoadFromFile gets the size cap, so a file over MaxLanguageDocumentSize fails there.
    // GetDocBinding then binds the root element, named `applang`, as TXMLApplangType.
    return platform::TXMLDocument::LoadFromFile(FileName, MaxLanguageDocumentSize)
        ->GetDocBinding<TXMLApplangType>("applang");
}
