FORMAT of unit 1 drops exactly that unit's AST entries; the others stay.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@args --disk0 disk.img
@stdin



1


BADSECTOR 3 1 1
BADSECTOR 9 2 2
BADSECTOR 14 0 5
BADSECTOR 20 0 0
FORMAT 1
YES
DISPLAY
EXIT
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Bad sector at Cyl 3, Head 1, Sector 1: appended to AST

Cmd: 
Bad sector at Cyl 9, Head 2, Sector 2: appended to AST

Cmd: 
Bad sector at Cyl 14, Head 0, Sector 5: appended to AST

Cmd: 
Bad sector at Cyl 20, Head 0, Sector 0: appended to AST

Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Cmd: ** Drive parameters **
	Name:				THREE UNIT 30x4
	I/O address:			300 hex
	Number of drives:		1
	Number of cylinders:		30
	Number of heads:		4
	Step rate code:			05 hex
	Write precompensation cylinder:	15
	Landing zone cylinder:		29
	Tracks reserved for alternate sectors:	2

** Logical drive definitions **
    Logical drive 0
	Starting cylinder:		0
	Starting head:			2
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	2 blocks
	Root directory size:		1 blocks (16 directory entries)
	Total blocks:			510
	Free bytes:			258048
    Logical drive 1
	Starting cylinder:		8
	Starting head:			0
	Media descriptor byte:		f9 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	2 blocks
	Root directory size:		2 blocks (32 directory entries)
	Total blocks:			510
	Free bytes:			257536
    Logical drive 2
	Starting cylinder:		15
	Starting head:			2
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	3 blocks
	Root directory size:		4 blocks (64 directory entries)
	Total blocks:			986
	Free bytes:			499200

** Format parameters **
	Unit:				0
	Sector Size:			512
	Skew Factor:			7

Alternate Sector Table:

Entry	Cyl	Head	Sector
-----	---	----	------
1	3	1	1
2	20	0	0

Cmd: Marking sectors found in AST
@stderr
@status 0
