<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="el">
<context>
    <name>TBrGridHeader</name>
    <message>
        <source>Φίλτρα</source>
        <translation>Filters</translation>
    </message>
</context>
<context>
    <name>TBrGridModel</name>
    <message>
        <source>Τίποτα</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>TBrGridView</name>
    <message>
        <source>Φίλτρα</source>
        <translation>Filters</translation>
    </message>
    <message>
        <source>Τίποτα</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>TBrGroupBox</name>
    <message>
        <source>Σύρετε στήλες εδώ για ομαδοποίηση</source>
        <translation>Drag columns here to group by them</translation>
    </message>
</context>
<context>
    <name>TChart</name>
    <message>
        <source>Εκτύπωση γραφήματος</source>
        <translation>Print chart</translation>
    </message>
    <message>
        <source>Το γράφημα δεν τυπώθηκε: ο εκτυπωτής «%1» δεν ξεκίνησε.</source>
        <translation>The chart was not printed: the printer &quot;%1&quot; did not start.</translation>
    </message>
</context>
<context>
    <name>TChartPainter</name>
    <message>
        <source>Σειρά %1</source>
        <translation>Series %1</translation>
    </message>
</context>
<context>
    <name>TChartView</name>
    <message>
        <source>Σύνολο: </source>
        <translation>Total: </translation>
    </message>
    <message>
        <source>Τύποι γραφήματος</source>
        <translation>Chart types</translation>
    </message>
    <message>
        <source>Πεδίο συνόλου</source>
        <translation>Total field</translation>
    </message>
    <message>
        <source>Αλλαγή σειράς διαστάσεων</source>
        <translation>Reorder dimensions</translation>
    </message>
    <message>
        <source>Ρύθμιση 3D</source>
        <translation>3D settings</translation>
    </message>
    <message>
        <source>Ένδειξη %</source>
        <translation>Show %</translation>
    </message>
    <message>
        <source>Δύο διαστάσεις</source>
        <translation>Two dimensions</translation>
    </message>
    <message>
        <source>Ετικέτες</source>
        <translation>Labels</translation>
    </message>
    <message>
        <source>Σύνολα τρίτης διάστασης</source>
        <translation>Third dimension totals</translation>
    </message>
    <message>
        <source>Λεζάντα</source>
        <translation>Legend</translation>
    </message>
    <message>
        <source>Εκτύπωση</source>
        <translation>Print</translation>
    </message>
</context>
<context>
    <name>TCubeDocument</name>
    <message>
        <source>Άνοιγμα του %1…</source>
        <translation>Opening %1…</translation>
    </message>
    <message>
        <source>Διαχείριση - </source>
        <translation>Dimensions - </translation>
    </message>
    <message>
        <source>Αριθμιτικά - </source>
        <translation>Figures - </translation>
    </message>
    <message>
        <source>Γραφικά - </source>
        <translation>Chart - </translation>
    </message>
    <message>
        <source>Αποθήκευση ως</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>Αρχεία κύβων (*.qmx)</source>
        <translation>Cube files (*.qmx)</translation>
    </message>
    <message>
        <source>Νέος κύβος</source>
        <translation>New Cube</translation>
    </message>
    <message>
        <source>Ο νέος κύβος δεν έχει αποθηκευτεί. Να αποθηκευτεί;</source>
        <translation>The new cube has not been saved. Save it?</translation>
    </message>
    <message>
        <source>Εξαγωγή</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Βιβλίο εργασίας Excel (*.xlsx);;Αρχείο CSV (*.csv);;Έγγραφο PDF (*.pdf)</source>
        <translation>Excel workbook (*.xlsx);;CSV file (*.csv);;PDF document (*.pdf)</translation>
    </message>
    <message>
        <source>Το «%1» δεν είναι βιβλίο εργασίας (.xlsx), αρχείο CSV (.csv) ή PDF (.pdf).</source>
        <translation>“%1” is not a workbook (.xlsx), a CSV file (.csv) or a PDF (.pdf).</translation>
    </message>
    <message>
        <source>Το αρχείο &apos;%1&apos; είναι το ανοιχτό έγγραφο και δεν γράφεται από πάνω.</source>
        <translation>The file &apos;%1&apos; is the open document and is not written over.</translation>
    </message>
    <message>
        <source>Ο ζωντανός κύβος «%1» δεν γράφεται ξανά: αποθηκεύστε την τρέχουσα μορφή του σε ένα νέο αρχείο.</source>
        <translation>The live cube &quot;%1&quot; is not written again: save its current state into a new file.</translation>
    </message>
    <message>
        <source>Ζωντανοί κύβοι (*.qmc);;Αρχεία κύβων (*.qmx)</source>
        <translation>Live cubes (*.qmc);;Cube files (*.qmx)</translation>
    </message>
</context>
<context>
    <name>TCubeDrillFRM</name>
    <message>
        <source>Οι πρώτες %1 γραμμές· η πηγή έχει κι άλλες.</source>
        <translation>The first %1 rows; the source has more.</translation>
    </message>
    <message>
        <source>1 γραμμή</source>
        <translation>1 row</translation>
    </message>
    <message>
        <source>%1 γραμμές</source>
        <translation>%1 rows</translation>
    </message>
</context>
<context>
    <name>TCubeExport</name>
    <message>
        <source>Είδος γραμμής</source>
        <translation>Row kind</translation>
    </message>
</context>
<context>
    <name>TCubeFiltersFRM</name>
    <message>
        <source>Επιλογή</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Επιλογή (Shift+Click Αλλαγή χωρίς υπολογισμό)</source>
        <translation>Select (Shift+Click: change without recalculating)</translation>
    </message>
    <message>
        <source>Ακύρωση</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Επιλογή όλων</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Ακύρωση όλων</source>
        <translation>Clear All</translation>
    </message>
    <message>
        <source>Φίλτρα</source>
        <translation>Filters</translation>
    </message>
</context>
<context>
    <name>TCubeGrid</name>
    <message>
        <source>Αλλαγή σειράς διαστάσεων</source>
        <translation>Reorder dimensions</translation>
    </message>
    <message>
        <source>Ανανέωση</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Εκτύπωση</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Γραφικά</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>Σύνολα</source>
        <translation>Totals</translation>
    </message>
    <message>
        <source>Αθροίσματα</source>
        <translation>Summaries</translation>
    </message>
    <message>
        <source>Αθροιζόμενες διαστάσεις</source>
        <translation>Subtotalled dimensions</translation>
    </message>
    <message>
        <source>Καταχώρηση</source>
        <translation>Save View</translation>
    </message>
    <message>
        <source>Προβολές</source>
        <translation>Views</translation>
    </message>
    <message>
        <source>Διαγραφή προβολών</source>
        <translation>Delete Views</translation>
    </message>
    <message>
        <source>Εξαγωγή…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Γραμμές προέλευσης</source>
        <translation>Source rows</translation>
    </message>
</context>
<context>
    <name>TCubeMask</name>
    <message>
        <source>Φίλτρα</source>
        <translation>Filters</translation>
    </message>
    <message>
        <source>Από</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Έως</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Μάσκα</source>
        <translation>Mask</translation>
    </message>
</context>
<context>
    <name>TCubeProgress</name>
    <message>
        <source>Υπολογισμός του κύβου…</source>
        <translation>Calculating the cube…</translation>
    </message>
</context>
<context>
    <name>TCubeToolButton</name>
    <message>
        <source>Διαμόρφωση διαστάσεων</source>
        <translation>Dimensions Setup</translation>
    </message>
    <message>
        <source>Διαμόρφωση αριθμιτικών</source>
        <translation>Figures Setup</translation>
    </message>
    <message>
        <source>Διαμόρφωση γραφικών</source>
        <translation>Chart Setup</translation>
    </message>
    <message>
        <source>Ρυθμίσεις εκτύπωσης</source>
        <translation>Print Settings</translation>
    </message>
    <message>
        <source>Εκτύπωση</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Αποθήκευση ως…</source>
        <translation>Save As…</translation>
    </message>
    <message>
        <source>Κλείσιμο</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Εξαγωγή…</source>
        <translation>Export…</translation>
    </message>
</context>
<context>
    <name>TCxBrowserFRM</name>
    <message>
        <source>Κλείσιμο</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TDialogs</name>
    <message>
        <source>Το αρχείο «%1» δεν γράφτηκε.</source>
        <translation>The file &quot;%1&quot; was not written.</translation>
    </message>
    <message>
        <source>δεν επιτρέπεται η εγγραφή εκεί</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>ο δίσκος γέμισε</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>ο χώρος του χρήστη στον δίσκο εξαντλήθηκε</source>
        <translation>the disk quota is exceeded</translation>
    </message>
    <message>
        <source>ο δίσκος είναι μόνο για ανάγνωση</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>ο φάκελός του δεν υπάρχει</source>
        <translation>its folder does not exist</translation>
    </message>
    <message>
        <source>είναι φάκελος</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>το όνομα είναι πολύ μεγάλο</source>
        <translation>the name is too long</translation>
    </message>
    <message>
        <source>σφάλμα ανάγνωσης ή εγγραφής του δίσκου</source>
        <translation>a disk input/output error</translation>
    </message>
    <message>
        <source>Το αρχείο «%1» δεν γράφτηκε: σφάλμα συστήματος %2 (%3).</source>
        <translation>The file &quot;%1&quot; was not written: system error %2 (%3).</translation>
    </message>
    <message>
        <source>Το αρχείο «%1» δεν γράφτηκε: %2.</source>
        <translation>The file &quot;%1&quot; was not written: %2.</translation>
    </message>
</context>
<context>
    <name>TDimOrderFRM</name>
    <message>
        <source>Επιλογή</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Ακύρωση</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TDockCaptionBar</name>
    <message>
        <source>Κλείσιμο</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TDrillReport</name>
    <message>
        <source>Γραμμές προέλευσης</source>
        <translation>Source rows</translation>
    </message>
    <message>
        <source>Γραμμές προέλευσης: %1</source>
        <translation>Source rows: %1</translation>
    </message>
</context>
<context>
    <name>TErrorTexts</name>
    <message>
        <source>%1: γραμμή %2: %3</source>
        <translation>%1: line %2: %3</translation>
    </message>
    <message>
        <source>εισαγωγικά μέσα σε πεδίο που δεν αρχίζει με αυτά</source>
        <translation>a quote inside a field that does not start with one</translation>
    </message>
    <message>
        <source>ένα πεδίο σε εισαγωγικά δεν κλείνει πριν από το τέλος του αρχείου</source>
        <translation>a quoted field is not closed before the end of the file</translation>
    </message>
    <message>
        <source>κείμενο μετά τα εισαγωγικά που κλείνουν ένα πεδίο</source>
        <translation>text after the closing quote of a field</translation>
    </message>
    <message>
        <source>%1: γραμμή 1: το αρχείο είναι κενό· χρειάζεται μια γραμμή επικεφαλίδας με τα ονόματα των στηλών</source>
        <translation>%1: line 1: the file is empty; it needs a header row naming the columns</translation>
    </message>
    <message>
        <source>%1: γραμμή %2: %3 πεδία· η επικεφαλίδα έχει %4</source>
        <translation>%1: line %2: %3 fields; the header has %4</translation>
    </message>
    <message>
        <source>%1: Source.Url: ένας ζωντανός κύβος τρέχει σε διακομιστή PostgreSQL (postgresql://...), όχι σε %2</source>
        <translation>%1: Source.Url: a live cube runs on a PostgreSQL server (postgresql://...), not on %2</translation>
    </message>
    <message>
        <source>%1: σύνοψη «%2»: η βάση αθροίζει μόνο αριθμούς, και η στήλη του ερωτήματος είναι τύπου %3· μετατρέψτε την στο ερώτημα, π.χ. %2::numeric</source>
        <translation>%1: summary &quot;%2&quot;: the database sums numbers only, and the query&apos;s column is of type %3; cast it in the query, e.g. %2::numeric</translation>
    </message>
    <message>
        <source>%1: το «%2» δεν είναι στήλη του ερωτήματος</source>
        <translation>%1: &quot;%2&quot; names no column of the query</translation>
    </message>
    <message>
        <source>%1: το αποτέλεσμα του κύβου δεν είναι αυτό του ορισμού του· υπολογίστε τον ξανά</source>
        <translation>%1: the cube&apos;s result is not that of its definition; build it again</translation>
    </message>
    <message>
        <source>%1: %2: %3</source>
        <translation>%1: %2: %3</translation>
    </message>
    <message>
        <source>%1: %2: εγκαταλείφθηκε πριν απαντήσει ο διακομιστής</source>
        <translation>%1: %2: given up before the server answered</translation>
    </message>
    <message>
        <source>%1: η ανάγνωση ακυρώθηκε</source>
        <translation>%1: the read was cancelled</translation>
    </message>
    <message>
        <source>%1: %2: η σύνδεση χάθηκε</source>
        <translation>%1: %2: the connection was lost</translation>
    </message>
    <message>
        <source>σύνδεση</source>
        <translation>connecting</translation>
    </message>
    <message>
        <source>άνοιγμα</source>
        <translation>opening</translation>
    </message>
    <message>
        <source>προετοιμασία του ερωτήματος</source>
        <translation>preparing the query</translation>
    </message>
    <message>
        <source>ανάγνωση των γραμμών</source>
        <translation>reading the rows</translation>
    </message>
    <message>
        <source>έναρξη συναλλαγής μόνο για ανάγνωση</source>
        <translation>starting a read-only transaction</translation>
    </message>
    <message>
        <source>%1: άνοιγμα: δεν υπάρχει τέτοιο αρχείο</source>
        <translation>%1: opening: no such file</translation>
    </message>
    <message>
        <source>%1: προετοιμασία του ερωτήματος: το ερώτημα είναι κενό</source>
        <translation>%1: preparing the query: the query is empty</translation>
    </message>
    <message>
        <source>%1: προετοιμασία του ερωτήματος: το ερώτημα έχει περισσότερες από μία εντολές· ένας κύβος γίνεται από ένα SELECT</source>
        <translation>%1: preparing the query: the query holds more than one statement; a cube is made from one SELECT</translation>
    </message>
    <message>
        <source>%1: προετοιμασία του ερωτήματος: η εντολή θα άλλαζε τη βάση· ένας κύβος γίνεται από ένα SELECT</source>
        <translation>%1: preparing the query: the statement would change the database; a cube is made from a SELECT</translation>
    </message>
    <message>
        <source>%1: προετοιμασία του ερωτήματος: η εντολή δεν δίνει στήλες</source>
        <translation>%1: preparing the query: the statement gives no columns</translation>
    </message>
    <message>
        <source>%1: δεν ανοίγει: %2</source>
        <translation>%1: cannot open: %2</translation>
    </message>
    <message>
        <source>φάκελος</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>σωλήνωση</source>
        <translation>a pipe</translation>
    </message>
    <message>
        <source>συσκευή</source>
        <translation>a device</translation>
    </message>
    <message>
        <source>όχι κανονικό αρχείο</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>%1: δεν διαβάζεται: είναι %2· διαβάζονται μόνο κανονικά αρχεία</source>
        <translation>%1: cannot read: it is %2; only regular files are read</translation>
    </message>
    <message>
        <source>Το αρχείο εκτύπωσης %1 δεν διαβάζεται στη θέση %2: %3</source>
        <translation>Cannot read the print file %1 at offset %2: %3</translation>
    </message>
    <message>
        <source>Το αρχείο εκτύπωσης %1 δεν είναι κανονικό αρχείο</source>
        <translation>The print file %1 is not a regular file</translation>
    </message>
    <message>
        <source>Το αρχείο εκτύπωσης %1 δεν ανοίγει: %2</source>
        <translation>Cannot open the print file %1: %2</translation>
    </message>
    <message>
        <source>Το αρχείο εκτύπωσης %1 είναι πολύ μεγάλο (%2 byte· το πολύ %3)</source>
        <translation>The print file %1 is too large (%2 bytes; at most %3)</translation>
    </message>
    <message>
        <source>το αρχείο έχει %1 byte, λιγότερα από την κεφαλίδα των %2 byte</source>
        <translation>the file has %1 bytes, fewer than the %2-byte header</translation>
    </message>
    <message>
        <source>Το &apos;%1&apos; δεν είναι αρχείο browser</source>
        <translation>&apos;%1&apos; is not a browser report file</translation>
    </message>
    <message>
        <source>%1: θέση %2: %3</source>
        <translation>%1: offset %2: %3</translation>
    </message>
    <message>
        <source>δεν διαβάζονται %1 byte: %2</source>
        <translation>cannot read %1 bytes: %2</translation>
    </message>
    <message>
        <source>επίπεδο %1: το αρχείο τελειώνει μέσα στο μήκος του %2 (μένουν %3 byte)</source>
        <translation>level %1: the file ends inside the %2 length (%3 bytes left)</translation>
    </message>
    <message>
        <source>επίπεδο %1: το μήκος %3 του %2 δεν είναι από 0 έως τα %4 byte που μένουν</source>
        <translation>level %1: %2 length %3 is not between 0 and the %4 bytes that remain</translation>
    </message>
    <message>
        <source>μπλοκ δεδομένων</source>
        <translation>data block</translation>
    </message>
    <message>
        <source>επίπεδο %1: το μπλοκ δεδομένων είναι κενό</source>
        <translation>level %1: the data block is empty</translation>
    </message>
    <message>
        <source>επίπεδο %1: το μπλοκ δεδομένων δεν είναι πίνακας: %2</source>
        <translation>level %1: the data block is not a table: %2</translation>
    </message>
    <message>
        <source>το επίπεδο %1 δεν έχει πεδίο «MID» που να το συνδέει με το επίπεδο %2</source>
        <translation>level %1 has no field &quot;MID&quot; to link it to level %2</translation>
    </message>
    <message>
        <source>το επίπεδο %1 δεν έχει πεδίο «LID» για τις λεπτομέρειες του επιπέδου %2</source>
        <translation>level %1 has no field &quot;LID&quot; for the details of level %2</translation>
    </message>
    <message>
        <source>μπλοκ στηλών</source>
        <translation>column block</translation>
    </message>
    <message>
        <source>επίπεδο %1, στήλη «%2»: ο δείκτης πεδίου %3 είναι έξω από τα %4 πεδία του επιπέδου</source>
        <translation>level %1, column &quot;%2&quot;: field index %3 is outside the level&apos;s %4 fields</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>αναμενόταν true ή false</source>
        <translation>expected true or false</translation>
    </message>
    <message>
        <source>αναμενόταν κείμενο</source>
        <translation>expected a text</translation>
    </message>
    <message>
        <source>αναμενόταν ακέραιος από %1 έως %2</source>
        <translation>expected a whole number from %1 to %2</translation>
    </message>
    <message>
        <source>το «%1» δεν είναι μία από τις τιμές του</source>
        <translation>&quot;%1&quot; is not one of its values</translation>
    </message>
    <message>
        <source>αναμενόταν πίνακας κειμένων</source>
        <translation>expected an array of texts</translation>
    </message>
    <message>
        <source>αναμενόταν πίνακας αντικειμένων</source>
        <translation>expected an array of objects</translation>
    </message>
    <message>
        <source>άγνωστο κλειδί «%1»</source>
        <translation>unknown key &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Το άθροισμα της σύνοψης «%1» ξεπερνά το εύρος των ακεραίων (%2 έως %3)</source>
        <translation>The sum of the summary &quot;%1&quot; exceeds the integer range (%2 to %3)</translation>
    </message>
    <message>
        <source>%1: ένα αρχείο ζωντανού κύβου είναι αντικείμενο JSON</source>
        <translation>%1: a live cube file is a JSON object</translation>
    </message>
    <message>
        <source>αναμενόταν «%1»· αυτό δεν είναι αρχείο ζωντανού κύβου</source>
        <translation>expected &quot;%1&quot;; this is not a live cube file</translation>
    </message>
    <message>
        <source>λείπει</source>
        <translation>missing</translation>
    </message>
    <message>
        <source>είναι κενό</source>
        <translation>empty</translation>
    </message>
    <message>
        <source>αναμενόταν αντικείμενο</source>
        <translation>expected an object</translation>
    </message>
    <message>
        <source>η έκδοση %1 δεν είναι γνωστή· το πρόγραμμα διαβάζει την έκδοση %2</source>
        <translation>version %1 is not known; this program reads version %2</translation>
    </message>
    <message>
        <source>ένας ζωντανός κύβος παίρνει τις στήλες του από το ερώτημα· αφήστε έξω τα Columns</source>
        <translation>a live cube takes its columns from the query; leave Columns out</translation>
    </message>
    <message>
        <source>το «%1» δεν είναι ακέραιος αριθμός</source>
        <translation>&quot;%1&quot; is not a whole number</translation>
    </message>
    <message>
        <source>το «%1» δεν είναι true ή false</source>
        <translation>&quot;%1&quot; is not true or false</translation>
    </message>
    <message>
        <source>το «%1» δεν είναι αριθμός (η υποδιαστολή είναι η τελεία «.»)</source>
        <translation>&quot;%1&quot; is not a number (the decimal point is &quot;.&quot;)</translation>
    </message>
    <message>
        <source>το «%1» δεν είναι έγκυρη ημερομηνία (%2)</source>
        <translation>&quot;%1&quot; is not a valid date (%2)</translation>
    </message>
    <message>
        <source>το «%1» δεν είναι έγκυρη ώρα (%2)</source>
        <translation>&quot;%1&quot; is not a valid time (%2)</translation>
    </message>
    <message>
        <source>το «%1» δεν είναι έγκυρη ημερομηνία και ώρα (%2)</source>
        <translation>&quot;%1&quot; is not a valid date and time (%2)</translation>
    </message>
    <message>
        <source>ο τύπος της στήλης δεν μπορεί να έχει τιμές</source>
        <translation>the column&apos;s type cannot hold values</translation>
    </message>
    <message>
        <source>το αρχείο είναι κενό· χρειάζεται μια γραμμή επικεφαλίδας με τα ονόματα των στηλών</source>
        <translation>the file is empty; it needs a header row naming the columns</translation>
    </message>
    <message>
        <source>η γραμμή επικεφαλίδας ονομάζει τις στήλες «%1»· οι Columns του ορισμού είναι «%2»</source>
        <translation>the header row names the columns &quot;%1&quot;; the definition&apos;s Columns are &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 πεδία· η επικεφαλίδα έχει %2</source>
        <translation>%1 fields; the header has %2</translation>
    </message>
    <message>
        <source>οι εγγραφές δεν διαβάζονται</source>
        <translation>the records could not be read</translation>
    </message>
    <message>
        <source>περισσότερες από %1 γραμμές</source>
        <translation>more than %1 rows</translation>
    </message>
    <message>
        <source>στήλη «%1»: %2</source>
        <translation>column &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>το NaN δεν είναι αριθμός που δέχεται ένας κύβος</source>
        <translation>NaN is not a number a cube can hold</translation>
    </message>
    <message>
        <source>το άπειρο δεν είναι αριθμός που δέχεται ένας κύβος</source>
        <translation>infinity is not a number a cube can hold</translation>
    </message>
    <message>
        <source>η ημερομηνία είναι έξω από τα έτη 1 έως 9999</source>
        <translation>the date is outside the years 1 to 9999</translation>
    </message>
    <message>
        <source>μια τιμή %1 byte όπου αναμένονται %2</source>
        <translation>a value of %1 bytes where %2 are expected</translation>
    </message>
    <message>
        <source>μια τιμή numeric που δεν διαβάζεται</source>
        <translation>a numeric value that cannot be read</translation>
    </message>
    <message>
        <source>μια άπειρη ημερομηνία και ώρα</source>
        <translation>an infinite date and time</translation>
    </message>
    <message>
        <source>%1: γραμμή %2, στήλη «%3»: %4</source>
        <translation>%1: row %2, column &quot;%3&quot;: %4</translation>
    </message>
    <message>
        <source>το %1 είναι εκτός των ορίων του τύπου %2</source>
        <translation>%1 is out of range for %2</translation>
    </message>
    <message>
        <source>το κείμενο δεν είναι έγκυρο UTF-8</source>
        <translation>the text is not valid UTF-8</translation>
    </message>
    <message>
        <source>ένα κείμενο %1 χαρακτήρων είναι μεγαλύτερο από το μέγεθος %2 της στήλης</source>
        <translation>a text of %1 characters is longer than the column&apos;s size %2</translation>
    </message>
    <message>
        <source>η στήλη %1 του ερωτήματος δεν έχει όνομα· δώστε της όνομα στο ερώτημα (... AS όνομα)</source>
        <translation>column %1 of the query: it has no name; name it in the query (... AS name)</translation>
    </message>
    <message>
        <source>στήλη %1 του ερωτήματος: το «%2» ονομάζει και άλλη στήλη· δώστε της όνομα στο ερώτημα (... AS όνομα)</source>
        <translation>column %1 of the query: &quot;%2&quot; names another column too; name it in the query (... AS name)</translation>
    </message>
    <message>
        <source>η στήλη «%1» είναι τύπου %2, που δεν τον δέχεται ένας κύβος· μετατρέψτε τη στο ερώτημα, π.χ. %3</source>
        <translation>column &quot;%1&quot; is of type %2, which a cube cannot hold; cast it in the query, e.g. %3</translation>
    </message>
    <message>
        <source>%1: η στήλη «%2» έχει δυαδικές τιμές, που δεν τις δέχεται ένας κύβος· μετατρέψτε τη στο ερώτημα, π.χ. CAST(%2 AS TEXT)</source>
        <translation>%1: column &quot;%2&quot; holds binary values, which a cube cannot hold; cast it in the query, e.g. CAST(%2 AS TEXT)</translation>
    </message>
    <message>
        <source>το %1 δεν είναι ακέραιος αριθμός</source>
        <translation>%1 is not a whole number</translation>
    </message>
    <message>
        <source>μια δυαδική τιμή όπου δηλώνεται %1</source>
        <translation>a binary value where %1 is declared</translation>
    </message>
    <message>
        <source>ένα κείμενο όπου δηλώνεται %1</source>
        <translation>a text value where %1 is declared</translation>
    </message>
    <message>
        <source>ένα κείμενο ή μια δυαδική τιμή όπου δηλώνεται αριθμός</source>
        <translation>a text or binary value where a number is declared</translation>
    </message>
    <message>
        <source>το «%1» δεν είναι %2 σε μορφή ISO 8601 (μετατρέψτε το στο ερώτημα με date(), time() ή datetime())</source>
        <translation>&quot;%1&quot; is not a %2 in ISO 8601 form (convert it in the query with date(), time() or datetime())</translation>
    </message>
    <message>
        <source>στήλη «%1»: ο δείκτης πεδίου %2 είναι έξω από τα %3 πεδία του πίνακα</source>
        <translation>column &quot;%1&quot;: field index %2 is outside the table&apos;s %3 fields</translation>
    </message>
    <message>
        <source>το «%1» έχει κενά στις άκρες του</source>
        <translation>&quot;%1&quot; has blanks at its ends</translation>
    </message>
    <message>
        <source>λείπει: ο ορισμός πρέπει να περιγράφει τις στήλες των δεδομένων</source>
        <translation>missing: the definition must describe the data&apos;s columns</translation>
    </message>
    <message>
        <source>χρειάζεται τουλάχιστον μία στήλη</source>
        <translation>there must be at least one column</translation>
    </message>
    <message>
        <source>%1 στήλες· ένας κύβος έχει το πολύ %2</source>
        <translation>%1 columns; a cube holds at most %2</translation>
    </message>
    <message>
        <source>μια στήλη χρειάζεται «name» και «type»</source>
        <translation>a column needs &quot;name&quot; and &quot;type&quot;</translation>
    </message>
    <message>
        <source>το όνομα μιας στήλης δεν μπορεί να είναι κενό</source>
        <translation>a column name cannot be empty or blank</translation>
    </message>
    <message>
        <source>ένα όνομα %1 byte είναι πολύ μεγάλο (το πολύ %2)</source>
        <translation>a name of %1 bytes is too long (%2 at most)</translation>
    </message>
    <message>
        <source>το «%1» ονομάζει και άλλη στήλη</source>
        <translation>&quot;%1&quot; names another column too</translation>
    </message>
    <message>
        <source>ο πίνακας δεν δέχεται στήλες τύπου %1</source>
        <translation>%1 columns cannot be held by the table</translation>
    </message>
    <message>
        <source>%1: %2: το «%3» δεν ονομάζει καμία στήλη των Columns</source>
        <translation>%1: %2: &quot;%3&quot; names no column of Columns</translation>
    </message>
    <message>
        <source>%1: %2: τη στήλη «%3» τη χρησιμοποιεί και το %4· μια στήλη δίνει ένα μόνο πεδίο</source>
        <translation>%1: %2: the column &quot;%3&quot; is used by %4 too; a column makes one field only</translation>
    </message>
    <message>
        <source>%1: Dimensions, Summaries: δεν ορίζεται κανένα πεδίο· ένας κύβος χρειάζεται τουλάχιστον ένα</source>
        <translation>%1: Dimensions, Summaries: no field is defined; a cube needs at least one</translation>
    </message>
    <message>
        <source>Ο κύβος είναι πολύ μεγάλος για αρχείο κύβου (το πολύ 2 GB ανά τμήμα)</source>
        <translation>The cube is too large for a cube file (2 GB per part at most)</translation>
    </message>
    <message>
        <source>%1: θέση %2: δεν διαβάζονται %3 byte</source>
        <translation>%1: offset %2: cannot read %3 bytes</translation>
    </message>
    <message>
        <source>%1: θέση %2: δεν διαβάζεται: %3</source>
        <translation>%1: offset %2: cannot read: %3</translation>
    </message>
    <message>
        <source>%1: θέση %2: το αρχείο τελείωσε πρόωρα (άλλαξε ενώ διαβαζόταν)</source>
        <translation>%1: offset %2: the file ended early (it changed while it was read)</translation>
    </message>
    <message>
        <source>το όνομα «%1» έχει «;», που χωρίζει τα ονόματα στις λίστες ονομάτων</source>
        <translation>the name &quot;%1&quot; holds a &quot;;&quot;, which separates names in lists of names</translation>
    </message>
    <message>
        <source>Μη έγκυρο πακέτο δεδομένων (θέση %1): %2</source>
        <translation>Invalid data packet (offset %1): %2</translation>
    </message>
    <message>
        <source>Μη έγκυρο πακέτο δεδομένων (θέση %1, στήλη «%2»): %3</source>
        <translation>Invalid data packet (offset %1, column &apos;%2&apos;): %3</translation>
    </message>
    <message>
        <source>%1: χρειάζονται %2 byte, μένουν %3</source>
        <translation>%1 needs %2 bytes, %3 left</translation>
    </message>
    <message>
        <source>%1: δεν είναι έγκυρο UTF-8</source>
        <translation>%1 is not valid UTF-8</translation>
    </message>
    <message>
        <source>%1: %2 byte είναι πάρα πολλά</source>
        <translation>%1 of %2 bytes is too long</translation>
    </message>
    <message>
        <source>Μη έγκυρο πακέτο δεδομένων: %1 byte είναι λίγα για την κεφαλίδα πακέτου</source>
        <translation>Invalid data packet: %1 bytes are too few for a packet header</translation>
    </message>
    <message>
        <source>η έκδοση %1 δεν υποστηρίζεται</source>
        <translation>unsupported version %1</translation>
    </message>
    <message>
        <source>άγνωστες σημαίες %1</source>
        <translation>unknown flags %1</translation>
    </message>
    <message>
        <source>αδύνατο μήκος %1</source>
        <translation>impossible length %1</translation>
    </message>
    <message>
        <source>μήκος %1, αλλά δόθηκαν %2 byte</source>
        <translation>length %1 but %2 bytes given</translation>
    </message>
    <message>
        <source>ένα πακέτο χρειάζεται τουλάχιστον μία στήλη</source>
        <translation>a packet needs at least one column</translation>
    </message>
    <message>
        <source>το πλήθος στηλών %1 δεν χωρά στο πακέτο</source>
        <translation>column count %1 does not fit the packet</translation>
    </message>
    <message>
        <source>το πλήθος γραμμών %1 είναι πολύ μεγάλο</source>
        <translation>row count %1 is too large</translation>
    </message>
    <message>
        <source>τύπος πεδίου</source>
        <translation>field type</translation>
    </message>
    <message>
        <source>ο τύπος πεδίου %1 της στήλης %2 δεν υποστηρίζεται</source>
        <translation>unsupported field type %1 in column %2</translation>
    </message>
    <message>
        <source>σημαίες πεδίου</source>
        <translation>field flags</translation>
    </message>
    <message>
        <source>άγνωστες σημαίες πεδίου %1 στη στήλη %2</source>
        <translation>unknown field flags %1 in column %2</translation>
    </message>
    <message>
        <source>μέγεθος πεδίου</source>
        <translation>field size</translation>
    </message>
    <message>
        <source>το μέγεθος πεδίου %1 είναι πολύ μεγάλο</source>
        <translation>field size %1 is too large</translation>
    </message>
    <message>
        <source>όνομα πεδίου</source>
        <translation>field name</translation>
    </message>
    <message>
        <source>η στήλη %1 έχει κενό όνομα ή κενά στις άκρες του</source>
        <translation>column %1 has an empty or padded name</translation>
    </message>
    <message>
        <source>στήλη %1: %2</source>
        <translation>column %1: %2</translation>
    </message>
    <message>
        <source>το όνομα στήλης «%1» υπάρχει δύο φορές</source>
        <translation>duplicate column name &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 γραμμές χρειάζονται τουλάχιστον %2 byte στηλών, μένουν %3</source>
        <translation>row count %1 needs at least %2 bytes of columns, %3 left</translation>
    </message>
    <message>
        <source>ένδειξη κενών τιμών</source>
        <translation>null flag</translation>
    </message>
    <message>
        <source>άγνωστη ένδειξη κενών τιμών %1</source>
        <translation>unknown null mode %1</translation>
    </message>
    <message>
        <source>χάρτης κενών τιμών</source>
        <translation>null bitmap</translation>
    </message>
    <message>
        <source>τιμές</source>
        <translation>values</translation>
    </message>
    <message>
        <source>πλήθος κειμένων</source>
        <translation>text count</translation>
    </message>
    <message>
        <source>το πλήθος κειμένων %1 δεν χωρά στο πακέτο</source>
        <translation>text count %1 does not fit the packet</translation>
    </message>
    <message>
        <source>κείμενο %1</source>
        <translation>text %1</translation>
    </message>
    <message>
        <source>το κείμενο %1 επαναλαμβάνει ένα προηγούμενο</source>
        <translation>text %1 repeats an earlier one</translation>
    </message>
    <message>
        <source>το πρώτο κείμενο πρέπει να είναι κενό</source>
        <translation>the first text must be empty</translation>
    </message>
    <message>
        <source>το κείμενο %1 είναι μεγαλύτερο από το μέγεθος %2 της στήλης</source>
        <translation>text %1 is longer than the column size %2</translation>
    </message>
    <message>
        <source>πλάτος κωδικών</source>
        <translation>code width</translation>
    </message>
    <message>
        <source>το πλάτος κωδικών %1 δεν ταιριάζει σε %2 κείμενα</source>
        <translation>code width %1 does not suit %2 texts</translation>
    </message>
    <message>
        <source>κωδικοί κειμένων</source>
        <translation>text codes</translation>
    </message>
    <message>
        <source>η γραμμή %1 έχει %2, έξω από τα όρια %3 έως %4</source>
        <translation>row %1 holds %2, outside %3 to %4</translation>
    </message>
    <message>
        <source>η γραμμή %1 έχει %2, όχι λογική τιμή</source>
        <translation>row %1 holds %2, not a boolean</translation>
    </message>
    <message>
        <source>η γραμμή %1 έχει την τιμή ημερομηνίας %2, έξω από τα έτη 1 έως 9999</source>
        <translation>row %1 holds the date stamp %2, outside the years 1 to 9999</translation>
    </message>
    <message>
        <source>%1 byte μετά την τελευταία στήλη</source>
        <translation>%1 bytes after the last column</translation>
    </message>
    <message>
        <source>θέση %1: δεν διαβάζονται %2 byte</source>
        <translation>offset %1: cannot read %2 bytes</translation>
    </message>
    <message>
        <source>το αρχείο τελείωσε</source>
        <translation>the end of the file</translation>
    </message>
    <message>
        <source>%1: θέση %2: δεν διαβάζονται %3 byte: %4</source>
        <translation>%1: offset %2: cannot read %3 bytes: %4</translation>
    </message>
    <message>
        <source>Φίλτρο: το «%1» δεν είναι έγκυρη τιμή για το πεδίο «%2»</source>
        <translation>Filter: &apos;%1&apos; is not a valid value for field &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1: δεν διαβάζεται: %2</source>
        <translation>%1: cannot read: %2</translation>
    </message>
    <message>
        <source>sqlite: χρειάζεται τη διαδρομή του αρχείου της βάσης (sqlite:ΔΙΑΔΡΟΜΗ)</source>
        <translation>sqlite: needs the database file&apos;s path (sqlite:PATH)</translation>
    </message>
    <message>
        <source>το «%1» δεν είναι διεύθυνση βάσης: γράψτε sqlite:ΔΙΑΔΡΟΜΗ ή postgresql://χρήστης@διακομιστής:θύρα/βάση</source>
        <translation>&quot;%1&quot; is no database URL: use sqlite:PATH or postgresql://user@host:port/dbname</translation>
    </message>
    <message>
        <source>η διεύθυνση έχει κωδικό πρόσβασης· ένας κωδικός δεν γράφεται ποτέ στη γραμμή εντολών: βάλτε τον στο ~/.pgpass (ή στο PGPASSWORD), όπου τον βρίσκει η libpq</source>
        <translation>the URL holds a password; a password is never given on the command line: put it in ~/.pgpass (or PGPASSWORD) where libpq finds it</translation>
    </message>
    <message>
        <source>τα δεδομένα COPY του διακομιστή τελειώνουν πρόωρα</source>
        <translation>the server&apos;s COPY data is cut short</translation>
    </message>
    <message>
        <source>τα δεδομένα COPY του διακομιστή δεν έχουν τη δυαδική κεφαλίδα</source>
        <translation>the server&apos;s COPY data has no binary header</translation>
    </message>
    <message>
        <source>μια γραμμή %1 πεδίων όπου αναμένονται %2</source>
        <translation>a row of %1 fields where %2 are expected</translation>
    </message>
    <message>
        <source>%1: %2: η μνήμη εξαντλήθηκε</source>
        <translation>%1: %2: out of memory</translation>
    </message>
    <message>
        <source>%1: %2: η εντολή δεν δίνει στήλες</source>
        <translation>%1: %2: the statement gives no columns</translation>
    </message>
    <message>
        <source>%1: %2: το αποτέλεσμα δίνει %3 στήλες, όχι %4</source>
        <translation>%1: %2: the result gives %3 columns, not %4</translation>
    </message>
    <message>
        <source>%1: %2: τα δεδομένα COPY του διακομιστή τελείωσαν χωρίς το σημάδι τέλους</source>
        <translation>%1: %2: the server&apos;s COPY data ended without its end mark</translation>
    </message>
    <message>
        <source>%1: το ερώτημα δίνει %2 στήλες· οι Columns του ορισμού είναι %3</source>
        <translation>%1: the query gives %2 columns; the definition&apos;s Columns are %3</translation>
    </message>
    <message>
        <source>%1: η στήλη %2 του ερωτήματος είναι «%3» (%4)· η Columns[%5] του ορισμού είναι «%6» (%7)</source>
        <translation>%1: column %2 of the query is &quot;%3&quot; (%4); the definition&apos;s Columns[%5] is &quot;%6&quot; (%7)</translation>
    </message>
    <message>
        <source>λείπει η υπογραφή πακέτου δεδομένων</source>
        <translation>not a data packet signature</translation>
    </message>
    <message>
        <source>η γραμμή %1 έχει κωδικό κειμένου %2, ενώ τα κείμενα είναι %3</source>
        <translation>row %1 has text code %2 of %3</translation>
    </message>
    <message>
        <source>βάση SQLite %1</source>
        <translation>SQLite database %1</translation>
    </message>
    <message>
        <source>%1: ο κύβος δεν έχει αποτέλεσμα για εξαγωγή</source>
        <translation>%1: the cube has no result to export</translation>
    </message>
    <message>
        <source>Ο κύβος δεν κράτησε τις γραμμές προέλευσης του αποτελέσματός του</source>
        <translation>The cube has kept no source rows for its result</translation>
    </message>
    <message>
        <source>Η γραμμή %1 είναι έξω από τις %2 γραμμές του αποτελέσματος</source>
        <translation>Row %1 is outside the result&apos;s %2 rows</translation>
    </message>
</context>
<context>
    <name>TLiveCubeConfirmFRM</name>
    <message>
        <source>Ζωντανός κύβος</source>
        <translation>Live cube</translation>
    </message>
    <message>
        <source>Ο ζωντανός κύβος «%1» στέλνει το παρακάτω ερώτημα στη βάση δεδομένων με τα δικά σας στοιχεία σύνδεσης. Συνεχίστε μόνο αν εμπιστεύεστε την προέλευση του αρχείου.

Η απάντησή σας θυμάται αυτή τη σύνδεση και αυτό το ερώτημα: αν αλλάξει κάτι, θα ερωτηθείτε ξανά.</source>
        <translation>The live cube &quot;%1&quot; sends the query below to the database with your own credentials. Go on only if you trust where the file came from.

Your answer is remembered for this connection and this query: if either changes, you will be asked again.</translation>
    </message>
    <message>
        <source>Σύνδεση:</source>
        <translation>Connection:</translation>
    </message>
    <message>
        <source>Ερώτημα:</source>
        <translation>Query:</translation>
    </message>
    <message>
        <source>Εκτέλεση του ερωτήματος</source>
        <translation>Run the query</translation>
    </message>
    <message>
        <source>Άκυρο</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TLiveCubeLink</name>
    <message>
        <source>Ο υπολογισμός ακυρώθηκε.</source>
        <translation>The calculation was cancelled.</translation>
    </message>
    <message>
        <source>Ο διακομιστής ζητά κωδικό πρόσβασης που δεν δόθηκε.</source>
        <translation>The server asks for a password that was not given.</translation>
    </message>
    <message>
        <source>Ο διακομιστής της βάσης δεν απαντά ή η σύνδεση χάθηκε.</source>
        <translation>The database server does not answer or the connection was lost.</translation>
    </message>
    <message>
        <source>Η βάση δεν εκτέλεσε το ερώτημα του κύβου.</source>
        <translation>The database did not run the cube&apos;s query.</translation>
    </message>
    <message>
        <source>Η βάση απάντησε: %1</source>
        <translation>The database said: %1</translation>
    </message>
    <message>
        <source>Η βάση υπολογίζει τον κύβο…</source>
        <translation>The database is calculating the cube…</translation>
    </message>
    <message>
        <source>Ακύρωση</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Η βάση υπολογίζει τον κύβο… %L1 ομάδες</source>
        <translation>The database is calculating the cube… %L1 groups</translation>
    </message>
    <message>
        <source>Ο ζωντανός κύβος «%1» δεν άνοιξε.</source>
        <translation>The live cube &quot;%1&quot; did not open.</translation>
    </message>
    <message>
        <source>Το αρχείο «%1» δεν είναι ζωντανός κύβος που διαβάζεται.

%2</source>
        <translation>The file &quot;%1&quot; is not a readable live cube.

%2</translation>
    </message>
    <message>
        <source>Η βάση διαβάζει τις γραμμές προέλευσης…</source>
        <translation>The database is reading the source rows…</translation>
    </message>
    <message>
        <source>Η βάση διαβάζει τις γραμμές προέλευσης… %L1 γραμμές</source>
        <translation>The database is reading the source rows… %L1 rows</translation>
    </message>
</context>
<context>
    <name>TMainFRM</name>
    <message>
        <source>Ολα τα αρχεία (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>Νέος κύβος…</source>
        <translation>New Cube…</translation>
    </message>
    <message>
        <source>Έξοδος</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Αρχείο</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Θέματα</source>
        <translation>Themes</translation>
    </message>
    <message>
        <source>Το αρχείο «%1» δεν υπάρχει.</source>
        <translation>The file &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>Νέος κύβος</source>
        <translation>New Cube</translation>
    </message>
    <message>
        <source>Ζωντανοί κύβοι (*.qmc)</source>
        <translation>Live cubes (*.qmc)</translation>
    </message>
    <message>
        <source>Άνοιγμα  (*.qmx, *.qmc, *.pbw, *.rps, *.prt)...</source>
        <translation>Open (*.qmx, *.qmc, *.pbw, *.rps, *.prt)...</translation>
    </message>
    <message>
        <source>Το αρχείο «%1» δεν ανοίγει εδώ. Ανοίγουν αρχεία κύβων (.qmx), ζωντανών κύβων (.qmc), αναφορών (.pbw), αποθηκευμένων εκτυπώσεων (.rps) και εκτυπώσεων (.prt).</source>
        <translation>The file &quot;%1&quot; cannot be opened here. Cube files (.qmx), live cubes (.qmc), browser reports (.pbw), saved reports (.rps) and print files (.prt) can be opened.</translation>
    </message>
</context>
<context>
    <name>TNewCube</name>
    <message>
        <source>Σύνολο</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Γενικό σύνολο</source>
        <translation>Grand Total</translation>
    </message>
</context>
<context>
    <name>TNewCubeFRM</name>
    <message>
        <source>Κωδικός πρόσβασης</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Κωδικός για τη σύνδεση %1:</source>
        <translation>Password for the connection %1:</translation>
    </message>
    <message>
        <source>Κείμενο</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Ακέραιος</source>
        <translation>Integer</translation>
    </message>
    <message>
        <source>Πραγματικός</source>
        <translation>Real</translation>
    </message>
    <message>
        <source>Ημερομηνία</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Ώρα</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Ημερομηνία και ώρα</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>Λογική</source>
        <translation>Boolean</translation>
    </message>
    <message>
        <source>Νέος κύβος</source>
        <translation>New Cube</translation>
    </message>
    <message>
        <source>Προέλευση:</source>
        <translation>Source:</translation>
    </message>
    <message>
        <source>Αρχείο CSV</source>
        <translation>CSV file</translation>
    </message>
    <message>
        <source>Βάση SQLite</source>
        <translation>SQLite database</translation>
    </message>
    <message>
        <source>Σύνδεση PostgreSQL</source>
        <translation>PostgreSQL connection</translation>
    </message>
    <message>
        <source>Πρόσφατες προελεύσεις…</source>
        <translation>Recent sources…</translation>
    </message>
    <message>
        <source>Αρχείο:</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>Άνοιγμα</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Αρχεία CSV (*.csv);;Όλα τα αρχεία (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Βάσεις SQLite (*.db *.sqlite *.sqlite3);;Όλα τα αρχεία (*)</source>
        <translation>SQLite databases (*.db *.sqlite *.sqlite3);;All files (*)</translation>
    </message>
    <message>
        <source>Διακομιστής:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Θύρα:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Βάση:</source>
        <translation>Database:</translation>
    </message>
    <message>
        <source>Χρήστης:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>Σύνδεση</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>SELECT … FROM …</source>
        <translation>SELECT … FROM …</translation>
    </message>
    <message>
        <source>Πίνακες και όψεις της βάσης: διπλό κλικ γράφει το ερώτημα</source>
        <translation>Tables and views of the database: double-click writes the query</translation>
    </message>
    <message>
        <source>Προεπισκόπηση</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Στήλη</source>
        <translation>Column</translation>
    </message>
    <message>
        <source>Τύπος</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Χρήση</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>Λεζάντα</source>
        <translation>Legend</translation>
    </message>
    <message>
        <source>Πάνω</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>Κάτω</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>Δημιουργία</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Άκυρο</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Η σύνδεση χρειάζεται κωδικό πρόσβασης.</source>
        <translation>The connection needs a password.</translation>
    </message>
    <message>
        <source>Η ανάγνωση ακυρώθηκε.</source>
        <translation>Reading was cancelled.</translation>
    </message>
    <message>
        <source>Η προέλευση δεν είναι σωστή: %1</source>
        <translation>The source is not valid: %1</translation>
    </message>
    <message>
        <source>Η ανάγνωση απέτυχε: %1</source>
        <translation>Reading failed: %1</translation>
    </message>
    <message>
        <source>Ο κωδικός πρόσβασης δεν έγινε δεκτός.</source>
        <translation>The password was not accepted.</translation>
    </message>
    <message>
        <source>διαλέξτε ένα αρχείο</source>
        <translation>choose a file</translation>
    </message>
    <message>
        <source>γράψτε ένα ερώτημα</source>
        <translation>write a query</translation>
    </message>
    <message>
        <source>Διάσταση</source>
        <translation>Dimension</translation>
    </message>
    <message>
        <source>Άθροισμα</source>
        <translation>Sum</translation>
    </message>
    <message>
        <source>Μέσος όρος</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>Μέγιστο</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Ελάχιστο</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Μέσο άθροισμα</source>
        <translation>Average sum</translation>
    </message>
    <message>
        <source>Χωρίς χρήση</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>Ακύρωση</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ανάγνωση γραμμών… %L1</source>
        <translation>Reading rows… %L1</translation>
    </message>
    <message>
        <source>Ανάγνωση…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>Ζωντανός κύβος</source>
        <translation>Live cube</translation>
    </message>
    <message>
        <source>Ο κύβος δεν διαβάζει τις γραμμές: κάθε υπολογισμός γίνεται στη βάση με ένα ερώτημα σύνοψης, και έρχεται μόνο το αποτέλεσμα.</source>
        <translation>The cube reads no rows: every calculation runs in the database as one summary query, and only the result comes back.</translation>
    </message>
</context>
<context>
    <name>TPivotButton</name>
    <message>
        <source>Αλλαγή χωρίς υπολογισμό</source>
        <translation>Change without recalculating</translation>
    </message>
</context>
<context>
    <name>TPrintPropFRM</name>
    <message>
        <source>%1  Μέγεθος: %2</source>
        <translation>%1  Size: %2</translation>
    </message>
    <message>
        <source>Εκτύπωση αρχείου</source>
        <translation>Print to file</translation>
    </message>
    <message>
        <source>Εκτύπωση</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Αποδοχή</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Ακύρωση</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ρυθμίσεις εκτύπωσης</source>
        <translation>Print Settings</translation>
    </message>
    <message>
        <source>Τίτλος</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Γραμματοσειρά</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Προσανατολισμός</source>
        <translation>Orientation</translation>
    </message>
    <message>
        <source>Κάθετα</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>Οριζόντια</source>
        <translation>Landscape</translation>
    </message>
</context>
<context>
    <name>TPrtViewerFRM</name>
    <message>
        <source>Παρουσίαση αρχείων εκτύπωσης</source>
        <translation>Print File Viewer</translation>
    </message>
    <message>
        <source>Ονομασία αρχείου</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>Σελίδα</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>από</source>
        <translation>of</translation>
    </message>
    <message>
        <source>&amp;Αρχή</source>
        <translation>&amp;First</translation>
    </message>
    <message>
        <source>&amp;Προηγούμενη</source>
        <translation>&amp;Previous</translation>
    </message>
    <message>
        <source>&amp;Επόμενη</source>
        <translation>&amp;Next</translation>
    </message>
    <message>
        <source>&amp;Τέλος</source>
        <translation>&amp;Last</translation>
    </message>
    <message>
        <source>Ολόκληρη η σελίδα</source>
        <translation>Whole page</translation>
    </message>
    <message>
        <source>&amp;Κλείσιμο</source>
        <translation>&amp;Close</translation>
    </message>
</context>
<context>
    <name>TReportFrame</name>
    <message>
        <source>Σελίδα: </source>
        <translation>Page: </translation>
    </message>
</context>
<context>
    <name>TReportPreviewFRM</name>
    <message>
        <source>Προεπισκόπηση εκτύπωσης - %1</source>
        <translation>Print Preview - %1</translation>
    </message>
    <message>
        <source>Εκτύπωση</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Αποθήκευση PDF</source>
        <translation>Save as PDF</translation>
    </message>
    <message>
        <source>Αποθήκευση αναφοράς</source>
        <translation>Save Report</translation>
    </message>
    <message>
        <source>Πρώτη σελίδα</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>Προηγούμενη σελίδα</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Επόμενη σελίδα</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>Τελευταία σελίδα</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>Μεγέθυνση</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Σμίκρυνση</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Προσαρμογή στο πλάτος</source>
        <translation>Fit to width</translation>
    </message>
    <message>
        <source>Ολόκληρη σελίδα</source>
        <translation>Whole page</translation>
    </message>
    <message>
        <source>Κλείσιμο</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Αρχεία PDF (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>Αποθηκευμένες αναφορές (*.rps)</source>
        <translation>Saved reports (*.rps)</translation>
    </message>
    <message>
        <source>Το αρχείο &apos;%1&apos; είναι το ανοιχτό έγγραφο και δεν γράφεται από πάνω.</source>
        <translation>The file &apos;%1&apos; is the open document and is not overwritten.</translation>
    </message>
    <message>
        <source>Η αναφορά «%1» δεν τυπώθηκε: ο εκτυπωτής ή το αρχείο δεν ξεκίνησε.</source>
        <translation>The report &quot;%1&quot; was not printed: the printer or the file did not start.</translation>
    </message>
</context>
<context>
    <name>TSaveAsFRM</name>
    <message>
        <source>&amp;ΟΚ</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Άκυρο</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Όνομα αρχείου:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>Φάκελοι:</source>
        <translation>Folders:</translation>
    </message>
    <message>
        <source>Τύπος αρχείων:</source>
        <translation>Files of type:</translation>
    </message>
    <message>
        <source>Μονάδες:</source>
        <translation>Drives:</translation>
    </message>
    <message>
        <source>Αρχεία ASCII|*.asc|Ολα τα αρχεία (*.*)|*.*</source>
        <translation>ASCII files|*.asc|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>Γράψτε το όνομα του αρχείου (χωρίς * και ?).</source>
        <translation>Type the name of the file (without * and ?).</translation>
    </message>
    <message>
        <source>Ο φάκελος «%1» δεν υπάρχει.</source>
        <translation>The folder &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>Το «%1» είναι φάκελος.</source>
        <translation>&quot;%1&quot; is a folder.</translation>
    </message>
</context>
<context>
    <name>TSavedReportView</name>
    <message>
        <source>Κλείσιμο</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>το αρχείο δεν ανοίγει</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>το έγγραφο είναι κλειδωμένο</source>
        <translation>the document is protected</translation>
    </message>
    <message>
        <source>δεν είναι αναγνώσιμο έγγραφο PDF</source>
        <translation>it is not a readable PDF document</translation>
    </message>
    <message>
        <source>δεν έχει σελίδες</source>
        <translation>it has no pages</translation>
    </message>
    <message>
        <source>Η αποθηκευμένη αναφορά «%1» δεν εμφανίζεται: %2.</source>
        <translation>The saved report &quot;%1&quot; cannot be shown: %2.</translation>
    </message>
</context>
<context>
    <name>TUBaseBrGrid</name>
    <message>
        <source>Ανάπτυξη όλων</source>
        <translation>Expand All</translation>
    </message>
    <message>
        <source>Συρρίκνωση όλων</source>
        <translation>Collapse All</translation>
    </message>
    <message>
        <source>Πλαίσιο ομαδοποίησης</source>
        <translation>Grouping Box</translation>
    </message>
    <message>
        <source>Συγχώνευση κελιών</source>
        <translation>Merge Cells</translation>
    </message>
    <message>
        <source>Εκτύπωση</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Export σε EXCEL</source>
        <translation>Export to Excel</translation>
    </message>
    <message>
        <source>Export σε TEXT</source>
        <translation>Export to Text</translation>
    </message>
    <message>
        <source>Αρχεία XLSX|*.xlsx</source>
        <translation>XLSX files|*.xlsx</translation>
    </message>
    <message>
        <source>Αρχεία TXT|*.txt</source>
        <translation>TXT files|*.txt</translation>
    </message>
    <message>
        <source>Το αρχείο &apos;%1&apos; είναι το ανοιχτό έγγραφο και δεν γράφεται από πάνω.</source>
        <translation>The file &apos;%1&apos; is the open document and is not overwritten.</translation>
    </message>
    <message>
        <source>Το αρχείο &apos;%1&apos; υπάρχει ήδη
Να επικαλυφθεί;</source>
        <translation>The file &apos;%1&apos; already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>Εξαγωγή στο %1...</source>
        <translation>Exporting to %1...</translation>
    </message>
    <message>
        <source>&amp;Άκυρο</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Ολοκλήρωση του %1...</source>
        <translation>Finishing %1...</translation>
    </message>
    <message>
        <source>Η εξαγωγή γράφτηκε στο «%1».</source>
        <translation>The export was written to &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Η εξαγωγή γράφτηκε στο «%1».
Η επιφάνεια εργασίας δεν έχει πρόγραμμα γραφικών για να το ανοίξει.</source>
        <translation>The export was written to &quot;%1&quot;.
The desktop has no program to open it.</translation>
    </message>
    <message>
        <source>Προετοιμασία εκτύπωσης...</source>
        <translation>Preparing to print...</translation>
    </message>
    <message>
        <source>Σελίδες εκτύπωσης...</source>
        <translation>Printing pages...</translation>
    </message>
    <message>
        <source>Απόκρυψη της στήλης «%1»</source>
        <translation>Hide the column &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Στήλες</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>(Όλα)</source>
        <translation>(All)</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Φίλτρα</source>
        <translation>Filters</translation>
    </message>
</context>
<context>
    <name>TXlsxExportWriter</name>
    <message>
        <source>Φύλλο%1</source>
        <translation>Sheet%1</translation>
    </message>
</context>
</TS>
