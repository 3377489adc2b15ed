#!/usr/bin/env python3
"""Spreadsheets for the bank tool's sheet tests, made with openpyxl as a teacher's own program would.

make_sheets.py make DIR        writes the fixture workbooks into DIR
make_sheets.py edit IN OUT     changes the first question's text, appends a new question without an id
make_sheets.py hostile DIR     writes crafted workbooks of 1 MB or less, each made to exhaust a reader
"""
import sys
import zipfile
from pathlib import Path

from openpyxl import Workbook, load_workbook

OPTS5 = ["选项A", "选项B", "选项C", "选项D", "选项E"]
OPTS12 = ["选项" + chr(ord("A") + i) for i in range(12)]
FULL = ["编号", "章节", "题型", "组号", "共用题干编号", "共用题干", "共用解析", "题干"] + OPTS12 + ["正确答案", "解析", "分值", "难度"]

SHEETS = {
    "single": (["章节", "题型", "题干"] + OPTS5 + ["正确答案", "解析"], [
        ["药理学/总论", "A1型题", "药物的治疗指数是", "ED50/LD50", "LD50/ED50", "ED95/LD5", "LD5/ED95", "ED50", "B", "治疗指数为LD50/ED50"],
        ["药理学/总论", "A2型题", "患者，男，60岁，服用地高辛后出现黄视，应首先", "加量", "停药", "换用静脉", "加用利尿剂", "无需处理", "B", "地高辛中毒"],
    ]),
    "multiple": (["章节", "题型", "题干"] + OPTS5 + ["正确答案", "解析"], [
        ["药理学/各论", "X型题", "属于β-内酰胺类的有", "青霉素", "红霉素", "头孢唑林", "庆大霉素", "亚胺培南", "A,C,E", "略"],
        ["药理学/各论", "多选题", "可引起耳毒性的有", "阿司匹林", "链霉素", "青霉素", "呋塞米", "维生素C", "b d", ""],
    ]),
    "shared": (["章节", "题型", "组号", "共用题干", "题干"] + OPTS5 + ["正确答案"], [
        ["临床/病例", "A3/A4型题", "1", "患者，女，30岁，发热3天。", "最可能的诊断是", "感冒", "肺炎", "胃炎", "肝炎", "肾炎", "B"],
        ["临床/病例", "A3/A4型题", "1", "患者，女，30岁，发热3天。", "首选的检查是", "胸片", "B超", "心电图", "尿常规", "血糖", "A"],
        ["临床/病例", "A3型题", "2", "患者，男，70岁，胸痛1小时。", "首选药物是", "阿司匹林", "地西泮", "维生素B1", "青霉素", "布洛芬", "A"],
    ]),
    "matching": (["章节", "题型", "组号", "题干"] + OPTS5 + ["正确答案"], [
        ["药理学/配伍", "B型题", "1", "治疗重症肌无力", "阿托品", "新斯的明", "毛果芸香碱", "碘解磷定", "肾上腺素", "B"],
        ["药理学/配伍", "B型题", "1", "抢救过敏性休克", "阿托品", "新斯的明", "毛果芸香碱", "碘解磷定", "肾上腺素", "E"],
    ]),
    "case": (["章节", "题型", "组号", "共用题干", "题干"] + OPTS12 + ["正确答案"], [
        ["实践/案例", "案例分析题", "7", "患者，男，76岁，多重用药。", "可能增加跌倒风险的药物有"] + ["药%d" % i for i in range(1, 13)] + ["ACFL"],
        ["实践/案例", "案例分析题", "7", "", "可能的抗胆碱不良反应有", "尿潴留", "便秘", "流涎"] + [None] * 9 + ["AB"],
    ]),
    "subjective": (["章节", "题型", "组号", "共用题干", "题干", "正确答案", "解析"], [
        ["药事/简答", "简答题", "1", "某医院开展处方调剂培训。", "简述处方的组成", "前记、正文、后记", ""],
        ["药事/简答", "简答题", "1", "某医院开展处方调剂培训。", "药师发现用药不适宜时如何处理", "告知处方医师", "不得擅自修改处方"],
        ["药事/简答", "主观题", "", "", "什么是药品不良反应", "", "合格药品在正常用法用量下出现的有害反应"],
    ]),
    "exercise": (FULL, [
        [None, "综合练习", "单选题", None, None, None, None, "q.d.的含义是", "每日一次", "每日两次"] + [None] * 10 + ["A", "", "", ""],
        [None, "综合练习", "多选题", None, None, None, None, "需冷藏的有", "胰岛素", "疫苗", "阿莫西林"] + [None] * 9 + ["AB", "", "", ""],
        [None, "综合练习", "A3/A4型题", "1", None, "患者用药教育。", "本组考查用药教育", "首选", "甲", "乙"] + [None] * 10 + ["B", "", "", ""],
        [None, "综合练习", "主观题", "2", None, "糖尿病患者教育。", None, "简述胰岛素的储存"] + [None] * 12 + ["", "2～8℃冷藏", "", ""],
        [None, "综合练习", "案例分析题", "3", None, "老年患者多重用药。", None, "增加跌倒风险的有", "地西泮", "苯海拉明", "阿司匹林"] + [None] * 9 + ["AB", "", "", ""],
        [None, "综合练习", "B型题", "4", None, None, None, "苯二氮䓬类中毒的拮抗药", "纳洛酮", "氟马西尼", "亚甲蓝"] + [None] * 9 + ["B", "", "", ""],
        [None, "综合练习", "B型题", "4", None, None, None, "亚硝酸盐中毒选用", "纳洛酮", "氟马西尼", "亚甲蓝"] + [None] * 9 + ["C", "", "", ""],
    ]),
    # The common layout of training schools: no id, no group, eight options, a difficulty.
    "common": (["题型", "题干"] + ["选项" + c for c in "ABCDEFGH"] + ["正确答案", "解析", "章节", "难度"], [
        ["单选题", "阿司匹林水解产物中遇三氯化铁显紫堇色的是", "水杨酸", "苯甲酸", "醋酸", "乙酰水杨酸酐", None, None, None, None, "A", "水杨酸含酚羟基", "第一章 药物化学/第一节 稳定性", "易"],
        ["多选题", "需避光保存的有", "硝普钠", "维生素C", "氯化钠", "葡萄糖", "肾上腺素", "硝酸甘油", "氨茶碱", "乳糖", "ABEF", "", "第一章 药物化学/第一节 稳定性", "中"],
        ["单选题", "《中国药典》凡例中“阴凉处”是指", "不超过20℃", "避光且不超过20℃", "2～10℃", "10～30℃", None, None, None, None, "A", "", "第二章 药物分析", "难"],
    ]),
    # One fault a row (rows 3 to 8, 10); rows 2 and 9 are sound.
    "bad": (FULL, [
        [None, "甲", "单选题", None, None, None, None, "好题一", "对", "错"] + [None] * 10 + ["A", "", "", ""],
        [None, "甲", "单选题", None, None, None, None, "缺答案", "对", "错"] + [None] * 10 + ["", "", "", ""],
        [None, "甲", "单选题", None, None, None, None, "答案无选项", "对", "错", "中"] + [None] * 9 + ["F", "", "", ""],
        [None, "甲", "判断题", None, None, None, None, "未知题型", "对", "错"] + [None] * 10 + ["A", "", "", ""],
        [None, "甲", "A3/A4型题", "5", None, "题干五", None, "组五第一题", "对", "错"] + [None] * 10 + ["A", "", "", ""],
        [None, "甲", "单选题", None, None, None, None, "插在组中间", "对", "错"] + [None] * 10 + ["A", "", "", ""],
        [None, "甲", "A3/A4型题", "5", None, "题干五", None, "组五第二题（断开）", "对", "错"] + [None] * 10 + ["B", "", "", ""],
        [None, "甲", "单选题", None, None, None, None, "好题二", "对", "错"] + [None] * 10 + ["B", "", "", ""],
        [None, "甲", "单选题", None, None, None, None, "选项有空缺", "对", "错", None, "四"] + [None] * 8 + ["A", "", "", ""],
    ]),
}


def make(folder):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    for name, (headers, rows) in SHEETS.items():
        wb = Workbook()
        ws = wb.active
        ws.title = "题目"
        ws.append(headers)
        for row in rows:
            ws.append(row)
        wb.save(out / f"{name}.xlsx")
    headers, rows = SHEETS["common"]
    for name, encoding in (("common-gb18030.csv", "gb18030"), ("common-utf8.csv", "utf-8-sig")):
        lines = [",".join('"%s"' % (c or "").replace('"', '""') for c in r) for r in [headers] + rows]
        (out / name).write_bytes(("\r\n".join(lines) + "\r\n").encode(encoding))


def edit(source, target):
    wb = load_workbook(source)
    ws = wb["题目"]
    heads = {c.value: c.column for c in ws[1]}
    ws.cell(row=2, column=heads["题干"]).value = "（已修改）" + ws.cell(row=2, column=heads["题干"]).value
    new = [c.value for c in ws[2]]
    new[heads["编号"] - 1] = None
    new[heads["题干"] - 1] = "新增的一道题"
    ws.append(new)
    wb.save(target)


# The parts every workbook has around its sheets; `sheets` lists (name, xml) pairs, `shared` the shared strings' xml.
def raw_workbook(path, sheets, shared=None, workbook_extra=""):
    content = ['<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/></Types>']
    rels = ['<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">']
    book = ['<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>']
    for i, (name, _) in enumerate(sheets, 1):
        rels.append(f'<Relationship Id="rId{i}" Type="worksheet" Target="worksheets/sheet{i}.xml"/>')
        book.append(f'<sheet name="{name}" sheetId="{i}" r:id="rId{i}"/>')
    book.append(workbook_extra + "</sheets></workbook>")
    rels.append("</Relationships>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", "".join(content))
        z.writestr("xl/workbook.xml", "".join(book))
        z.writestr("xl/_rels/workbook.xml.rels", "".join(rels))
        for i, (_, xml) in enumerate(sheets, 1):
            z.writestr(f"xl/worksheets/sheet{i}.xml", xml)
        if shared is not None:
            z.writestr("xl/sharedStrings.xml", shared)


def sheet_xml(rows):
    return ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            "<sheetData>" + "".join(rows) + "</sheetData></worksheet>")


def cell(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


HEAD = '<row r="1">' + cell("A1", "题型") + cell("B1", "题干") + cell("C1", "选项A") + cell("D1", "选项B") + cell("E1", "正确答案") + "</row>"


def question_row(r, extra=""):
    return (f'<row r="{r}">' + cell(f"A{r}", "单选题") + cell(f"B{r}", f"第{r}题") + cell(f"C{r}", "甲") +
            cell(f"D{r}", "乙") + cell(f"E{r}", "A") + extra + "</row>")


def hostile(folder):
    """Each file is at most 1 MB; a reader that pads rows, holds a part whole or keeps every text it is given dies."""
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    # Questions whose rows each carry a cell in the last column, XFD: 2,000 rows, and the most rows a sheet may have.
    raw_workbook(out / "xfd.xlsx", [("题目", sheet_xml([HEAD] + [question_row(r, cell(f"XFD{r}", "x")) for r in range(2, 2002)]))])
    raw_workbook(out / "xfd-rows.xlsx", [("题目", sheet_xml([HEAD] + [f'<row r="{r}">' + cell(f"XFD{r}", " ") + "</row>"
                                                                   for r in range(2, 100001)]))])
    # One cell of 200 MB, packed into well under a megabyte.
    big = "A" * (200 << 20)
    raw_workbook(out / "huge-cell.xlsx", [("题目", sheet_xml([HEAD, '<row r="2">' + cell("B2", big) + "</row>"]))])
    del big
    # A cell just over what a cell holds, and a cell of the longest text allowed.
    raw_workbook(out / "long-cell.xlsx", [("题目", sheet_xml([HEAD, question_row(2), '<row r="3">' + cell("B3", "长" * 32768) + "</row>"]))])
    # Millions of shared strings, of cells, of sheets, of nested elements.
    raw_workbook(out / "shared-strings.xlsx", [("题目", sheet_xml([HEAD]))],
                 shared='<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' + "<si><t>x</t></si>" * 3000000 + "</sst>")
    raw_workbook(out / "many-cells.xlsx", [("题目", sheet_xml([HEAD] + ["<row>" + "<c><v>1</v></c>" * 200 + "</row>" for _ in range(20000)]))])
    raw_workbook(out / "many-sheets.xlsx", [("题目", sheet_xml([HEAD]))],
                 workbook_extra="".join(f'<sheet name="s{i}" sheetId="{i + 2}" r:id="rId1"/>' for i in range(20000)))
    raw_workbook(out / "nested.xlsx", [("题目", sheet_xml([HEAD, '<row r="2"><c r="B2" t="inlineStr"><is>' + "<r>" * 3000000 + "</is></c></row>"]))])
    raw_workbook(out / "far-row.xlsx", [("题目", sheet_xml([HEAD, '<row r="1048576">' + cell("B1048576", "远") + "</row>"]))])
    for f in out.iterdir():
        assert f.stat().st_size <= 1 << 20, f


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "edit":
        edit(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "hostile":
        hostile(sys.argv[2])
