/*
 * Builds a synthetic bank model from a seed. It first adds fixed subject types, configs, exam
 * sections and a three-level outline, then adds chapters filled with generated pharmacy questions
 * until the requested count is reached. One Rng over mt19937_64 is passed through every generator,
 * so with the same standard library the same seed and count give the same model, as long as the
 * calls keep their order. Text is glued together from small word tables around drug names, most of
 * which are assembled from syllables and class endings. fillChapter turns each chapter's kind into
 * plain items, stems with sub-questions, or a mixed paper.
 */
#include "Synth.h"

#include <QStringList>

#include <cmath>
#include <random>

namespace examora::banktool {

namespace {

// These are real drug names. drugName draws from this table directly in one case out of six, and
// pick treats this array's address as its signal to call drugName instead.
const char16_t* const kTerms[] = {
    u"青霉素",   u"头孢曲松",     u"阿莫西林", u"克拉维酸",   u"万古霉素", u"庆大霉素", u"阿奇霉素", u"左氧氟沙星",
    u"甲硝唑",   u"利福平",       u"异烟肼",   u"乙胺丁醇",   u"氟康唑",   u"阿昔洛韦", u"奥司他韦", u"阿司匹林",
    u"布洛芬",   u"对乙酰氨基酚", u"吗啡",     u"芬太尼",     u"纳洛酮",   u"地西泮",   u"苯巴比妥", u"卡马西平",
    u"丙戊酸钠", u"左旋多巴",     u"氟西汀",   u"氯丙嗪",     u"碳酸锂",   u"普萘洛尔", u"美托洛尔", u"硝苯地平",
    u"氨氯地平", u"卡托普利",     u"依那普利", u"氯沙坦",     u"氢氯噻嗪", u"呋塞米",   u"螺内酯",   u"地高辛",
    u"胺碘酮",   u"利多卡因",     u"硝酸甘油", u"阿托伐他汀", u"华法林",   u"肝素",     u"氯吡格雷", u"胰岛素",
    u"二甲双胍", u"格列本脲",     u"阿卡波糖", u"左甲状腺素", u"甲巯咪唑", u"泼尼松",   u"地塞米松", u"奥美拉唑",
    u"雷尼替丁", u"多潘立酮",     u"昂丹司琼", u"沙丁胺醇",   u"氨茶碱",   u"孟鲁司特", u"氯雷他定", u"甲氨蝶呤",
    u"环磷酰胺", u"顺铂",         u"他莫昔芬", u"环孢素",     u"阿托品",   u"新斯的明", u"肾上腺素", u"多巴胺",
};

// These topics follow a drug name, joined with 的, in questions, options and explanations.
const char16_t* const kConcepts[] = {
    u"作用机制",
    u"不良反应",
    u"禁忌证",
    u"药动学特点",
    u"首过效应",
    u"生物利用度",
    u"半衰期",
    u"血药浓度",
    u"治疗药物监测",
    u"相互作用",
    u"肝药酶诱导",
    u"CYP3A4 抑制",
    u"肾功能不全时的剂量调整",
    u"妊娠期用药",
    u"儿童用药",
    u"老年人用药",
    u"配伍禁忌",
    u"贮藏条件",
    u"处方审核",
    u"用法用量",
    u"过量中毒的解救",
    u"耐药性",
    u"抗菌谱",
    u"适应证",
    u"pH 依赖性溶出",
    u"血浆蛋白结合率",
    u"表观分布容积",
    u"清除率",
};

// Case-history templates whose {A} and {B} placeholders are filled with numbers by stemText.
const char16_t* const kStems[] = {
    u"患者，男，{A}岁，因发热、咳嗽{B}天入院，既往有高血压病史。",
    u"患者，女，{A}岁，诊断为2型糖尿病{B}年，近期血糖控制不佳。",
    u"某社区药房接到一张处方，患者{A}岁，体重{B}kg，肌酐清除率降低。",
    u"患儿，{A}岁，体重{B}kg，因急性中耳炎就诊。",
};

// Every random draw in this file goes through one generator, so the order of calls decides the
// whole model.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_gen(seed) {}
    // below(n) gives 0..n-1 and needs n >= 1; between includes both ends; unit gives values in [0,
    // 1).
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_gen); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_gen); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_gen); }

private:
    std::mt19937_64 m_gen;
};

// N comes from the array type, so adding entries to a table needs no other change.
template <size_t N>
QString pickFrom(Rng& rng, const char16_t* const (&list)[N]) {
    return QString::fromUtf16(list[rng.below(static_cast<int>(N))]);
}

// Drug names: mostly made-up names built like real ones (two characters and a class ending), so that a real
// bank's spread of words is imitated: a given name turns up in a few questions, not in every twentieth.
const char16_t kSyllables[] =
    u"阿奥贝苯比丙泊布达地多厄恩法非伏氟福格桂海华环磺吉加甲卡克拉雷利林罗洛马美米莫那奈尼帕匹普齐羟曲瑞塞沙舒索他特替"
    u"托妥维西硝伊依扎佐";
const char16_t* const kClassEndings[] = {u"霉素", u"西林", u"头孢", u"沙星", u"洛尔", u"地平",
                                         u"普利", u"沙坦", u"他汀", u"替丁", u"拉唑", u"司琼",
                                         u"格列", u"地松", u"昔康", u"西泮", u"噻嗪", u"肝素"};

QString drugName(Rng& rng) {
    if (rng.below(6) == 0) return pickFrom(rng, kTerms);
    // std::size counts the terminating null of the string literal, hence the minus one, so only
    // real syllables are drawn.
    const int n = static_cast<int>(std::size(kSyllables)) - 1;
    // The two syllables are drawn independently and may be the same one; an ending from
    // kClassEndings completes the name.
    return QString(QChar(kSyllables[rng.below(n)])) + QChar(kSyllables[rng.below(n)]) + pickFrom(rng, kClassEndings);
}

template <size_t N>
QString pick(Rng& rng, const char16_t* const (&list)[N]) {
    // This compares addresses, not contents, so only the kTerms array itself is sent to drugName.
    // Of those draws, one in six gives a real name and the rest give made-up ones.
    if (&list[0] == &kTerms[0]) return drugName(rng);
    return pickFrom(rng, list);
}

QString questionText(Rng& rng) {
    // Four equally likely phrasings. The last one wraps the drug in <b> tags, so question text may
    // carry markup.
    switch (rng.below(4)) {
        case 0:
            return pick(rng, kTerms) + QStringLiteral("的") + pick(rng, kConcepts) + QStringLiteral("是");
        case 1:
            return QStringLiteral("关于") + pick(rng, kTerms) + QStringLiteral("与") + pick(rng, kTerms) +
                   QStringLiteral("的") + pick(rng, kConcepts) + QStringLiteral("，下列说法正确的是");
        case 2:
            return QStringLiteral("下列药物中，") + pick(rng, kConcepts) + QStringLiteral("最需要关注的是");
        default:
            return QStringLiteral("<b>") + pick(rng, kTerms) + QStringLiteral("</b>用于") + pick(rng, kConcepts) +
                   QStringLiteral("时，应注意的问题是");
    }
}

QString optionText(Rng& rng) {
    // Half the options are a bare drug name, and half are a drug with a concept.
    return rng.below(2) ? pick(rng, kTerms) : pick(rng, kTerms) + QStringLiteral("的") + pick(rng, kConcepts);
}

QString explainText(Rng& rng) {
    // About one explanation in twenty is the one-character 略 instead of a sentence.
    if (rng.below(20) == 0) return QStringLiteral("略");
    return pick(rng, kTerms) + QStringLiteral("的") + pick(rng, kConcepts) + QStringLiteral("需重点掌握；") +
           pick(rng, kTerms) + QStringLiteral("与之不同，临床上应结合") + pick(rng, kConcepts) +
           QStringLiteral("综合判断。");
}

QString stemText(Rng& rng) {
    QString s = pickFrom(rng, kStems);
    // Ages are 3..80 and the second number 2..70, both inclusive, whichever template is drawn.
    s.replace(QStringLiteral("{A}"), QString::number(rng.between(3, 80)));
    s.replace(QStringLiteral("{B}"), QString::number(rng.between(2, 70)));
    return s + QStringLiteral("医生拟使用") + pick(rng, kTerms) + QStringLiteral("治疗。");
}

// Options are lettered from A up to optionCount. A single choice has exactly the drawn option
// right. A multiple choice also has the drawn option right, and each other option is right with
// chance one in three, so at least one option is always correct.
Item choice(Rng& rng, bool multiple, int configId, int optionCount = 5) {
    Item item;
    item.configId = configId;
    item.text = questionText(rng);
    item.explain = explainText(rng);
    const int right = rng.below(optionCount);
    for (int k = 0; k < optionCount; ++k) {
        const bool correct = multiple ? (k == right || rng.below(3) == 0) : k == right;
        item.options.push_back({QString(QChar(u'A' + k)), optionText(rng), correct});
    }
    return item;
}

Item stem(Rng& rng, int form, int configId) {
    Item s;
    // A stem carries only text, form and config. Callers add the sub-questions and may reset the
    // form afterwards.
    s.isStem = true;
    s.form = form;
    s.configId = configId;
    s.text = stemText(rng);
    return s;
}

// Fills a chapter with `questions` questions of its kind; returns how many it made.
int fillChapter(Rng& rng, TreeNode& node, int questions) {
    int made = 0;
    // node.kind must hold a value; every chapter that synthesize builds has one.
    const int kind = *node.kind;
    // A stem takes 2 to 5 sub-questions, or fewer when fewer are still wanted: with 3 left and a
    // draw of 5, it takes 3. Each sub-question counts toward made, and the stem itself does not.
    auto subsLeft = [&] { return std::min(questions - made, rng.between(2, 5)); };
    while (made < questions) {
        switch (kind) {
            case 1:
            case 2:
                // Kinds 1 and 2 give one choice question per item, kind 2 multiple choice, and the
                // kind doubles as the config id.
                node.items.push_back(choice(rng, kind == 2, kind));
                ++made;
                break;
            case 3: {
                // Form 0 makes single-choice subs with config 3 and five options; form 1 makes
                // multiple-choice subs with config 4 and six options.
                const int form = rng.below(2);
                Item s = stem(rng, form, form == 0 ? 3 : 4);
                for (int n = subsLeft(); n > 0; --n, ++made)
                    s.subs.push_back(choice(rng, form == 1, s.configId, 5 + form));
                node.items.push_back(s);
                break;
            }
            case 6: {
                Item s = stem(rng, 0, 6);
                // stem() set form to 0, and it is cleared here. These sub-questions have text and
                // an explanation but no options.
                s.form.reset();
                for (int n = subsLeft(); n > 0; --n, ++made) {
                    Item sub;
                    sub.configId = 6;
                    sub.text = questionText(rng) + QStringLiteral("？请简述。");
                    sub.explain = explainText(rng);
                    s.subs.push_back(sub);
                }
                node.items.push_back(s);
                break;
            }
            case 8: {
                Item s = stem(rng, 0, 5);
                s.form.reset();
                // The five shared choices A to E are written into the stem text as lines, and each
                // sub-question's answer is one of those letters.
                s.letters = 5;
                s.text = QString();
                for (int k = 0; k < 5; ++k)
                    s.text += QStringLiteral("%1. %2<br>").arg(QChar(u'A' + k)).arg(pick(rng, kTerms));
                for (int n = subsLeft(); n > 0; --n, ++made) {
                    Item sub;
                    sub.configId = 5;
                    sub.text = pick(rng, kConcepts) + QStringLiteral("最突出的药物是");
                    sub.explain = explainText(rng);
                    sub.answer = QString(QChar(u'A' + rng.below(5)));
                    s.subs.push_back(sub);
                }
                node.items.push_back(s);
                break;
            }
            case 4: {
                // A mixed paper: its rows grouped by form, numbered in that order.
                const int perForm = std::max(1, (questions - made) / 6);
                for (int form : {1, 2}) {
                    for (int n = 0; n < perForm && made < questions; ++n, ++made) {
                        Item q = choice(rng, form == 2, form);
                        q.form = form;
                        node.items.push_back(q);
                    }
                }
                for (int form : {3, 6, 7, 8}) {
                    int target = made + perForm;
                    while (made < std::min(target, questions)) {
                        // Config ids: form 3 gets 3, form 7 gets 4, form 6 gets 6 and form 8 gets
                        // 5.
                        Item s = stem(rng, form, form == 3 ? 3 : form == 7 ? 4 : form == 6 ? 6 : 5);
                        if (form == 8) s.letters = 5;
                        // Sub-questions stop at the form's target, so each form takes exactly its
                        // share and the next form's numbering starts where this one ended.
                        for (int n = std::min(subsLeft(), target - made); n > 0; --n, ++made) {
                            Item sub;
                            // Forms 3 and 7 get choice sub-questions, form 7 multiple choice.
                            // Forms 6 and 8 get text-only ones, and form 8 adds an answer letter
                            // from A to E.
                            if (form == 3 || form == 7)
                                sub = choice(rng, form == 7, s.configId);
                            else {
                                sub.configId = s.configId;
                                sub.text = pick(rng, kConcepts) + QStringLiteral("的要点是");
                                sub.explain = explainText(rng);
                                if (form == 8) sub.answer = QString(QChar(u'A' + rng.below(5)));
                            }
                            s.subs.push_back(sub);
                        }
                        node.items.push_back(s);
                    }
                }
                // Whatever is left over goes in as single-choice rows at the end of the numbering.
                while (made < questions) {
                    Item q = choice(rng, false, 1);
                    q.form = 1;
                    node.items.push_back(q);
                    ++made;
                }
                break;
            }
            default:
                // An unknown kind stops the chapter with what has been made so far. Every kind in
                // synthesize's kinds table is handled above.
                return made;
        }
    }
    return made;
}

}  // namespace

// Stores the returned count in made. For every handled kind it equals want, because each stem
// takes at least one sub-question and each loop stops exactly at questions.
BankModel synthesize(std::int64_t questions, std::uint64_t seed) {
    Rng rng(seed);
    BankModel m;
    m.productTitle = QStringLiteral("主管药师（中级）考试宝典（测试题库）");
    m.updateFolder = QStringLiteral("zgys");
    // Six subject types with ids 1..6, and one config entry {i + 1, i + 1} for each.
    const QStringList types = {QStringLiteral("A1型题"),     QStringLiteral("X型题"), QStringLiteral("A3/A4型题"),
                               QStringLiteral("案例分析题"), QStringLiteral("B型题"), QStringLiteral("主观题")};
    for (int i = 0; i < types.size(); ++i) {
        m.subjectTypes.push_back({i + 1, types[i]});
        m.configs.push_back({i + 1, i + 1});
    }
    m.examSections = {{1, 1, QStringLiteral("单选题"), 20, 1},
                      {2, 2, QStringLiteral("多选题"), 10, 2},
                      {3, 3, QStringLiteral("共用题干单选题"), 24, 99},
                      {4, 7, QStringLiteral("案例分析题"), 36, 88}};
    // Outline ids are doubles counting up from 1 in creation order: each subject, then each of its
    // units followed by that unit's four details. That makes 3 + 15 + 60 = 78 entries with ids
    // 1..78, and parent -1 marks a subject.
    double outlineId = 1;
    for (int s = 0; s < 3; ++s) {
        const double subject = outlineId++;
        m.outline.push_back(
            {subject, -1, double(s + 1), QStringLiteral("科目 %1").arg(s + 1), QStringLiteral("<p>科目要求</p>")});
        for (int u = 0; u < 5; ++u) {
            const double unit = outlineId++;
            m.outline.push_back({unit, subject, double(s + 1), QStringLiteral("单元 %1.%2").arg(s + 1).arg(u + 1),
                                 QStringLiteral("<p>掌握") + pick(rng, kTerms) + QStringLiteral("。</p>")});
            for (int d = 0; d < 4; ++d)
                m.outline.push_back({outlineId++, unit, double(s + 1),
                                     QStringLiteral("细目 %1.%2.%3").arg(s + 1).arg(u + 1).arg(d + 1),
                                     QStringLiteral("<p>熟悉") + pick(rng, kTerms) + QStringLiteral("的") +
                                         pick(rng, kConcepts) + QStringLiteral("。</p>")});
        }
    }

    // Three roots; a new group every eight chapters.
    std::int64_t nextId = 1;
    const int roots = 3;
    std::int64_t rootIds[roots];
    // The roots take tree ids 1..3, with parent -1 and no kind, so fillChapter is never called on
    // them.
    for (int r = 0; r < roots; ++r) {
        rootIds[r] = nextId++;
        m.tree.push_back({rootIds[r], -1, std::nullopt, r + 1, r + 1, QStringLiteral("第%1部分").arg(r + 1), {}, 0});
    }
    const int kinds[] = {1, 1, 1, 2, 2, 3, 3, 4, 6, 8};
    std::int64_t made = 0, group = 0;
    int chapterInGroup = 8, chapterNo = 0;
    while (made < questions) {
        // chapterInGroup starts at 8 so that the first chapter opens a group. A group takes the
        // next id and hangs under root group % 3; group id 4, for example, goes under rootIds[1].
        if (chapterInGroup == 8) {
            group = nextId++;
            const int root = static_cast<int>(group % roots);
            m.tree.push_back(
                {group, rootIds[root], std::nullopt, group, root + 1, QStringLiteral("单元 %1").arg(group), {}, 0});
            chapterInGroup = 0;
        }
        ++chapterInGroup;
        ++chapterNo;
        // Chapter sizes log-uniform in 10..2000; the first is the largest possible.
        const int size = chapterNo == 1 ? 2000 : static_cast<int>(std::lround(10.0 * std::pow(200.0, rng.unit())));
        // The last chapter is cut down to what is still wanted, so the bank holds exactly
        // questions questions.
        const int want = static_cast<int>(std::min<std::int64_t>(size, questions - made));
        TreeNode node{nextId++,
                      group,
                      chapterNo == 1 ? 1 : kinds[rng.below(10)],
                      chapterInGroup,
                      1,
                      QStringLiteral("第%1节 ").arg(chapterNo) + pick(rng, kTerms) + QStringLiteral("专题"),
                      {},
                      0};
        // With questions of 0 the loop never runs, and the model has roots and an outline but no
        // groups or chapters.
        made += fillChapter(rng, node, want);
        m.tree.push_back(std::move(node));
    }
    return m;
}

}  // namespace examora::banktool
