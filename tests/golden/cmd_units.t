DRIVE between two drives of different types: each switch saves the AST of
the unit left (marking its new bad sector first) and reads the other's;
DRIVE to the current unit does nothing; DRIVE without a word shows the
unit; DRIVE 2 is refused; DRIVE X selects unit 0. SKEW shows, refuses 0,
17 and -1, and accepts 1 and 16.
@sh rivuzaz-disk create disk0.img --cylinders 40 --heads 4
@sh rivuzaz-disk create disk1.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n2\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk0.img > prep0.out 2> prep0.err
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk1.img > prep1.out 2> prep1.err
@args --disk0 disk0.img --disk1 disk1.img
@stdin

2


2
1


DRIVE
BADSECTOR 5 1 1
DRIVE 1
DRIVE
BADSECTOR 9 2 2
DRIVE 1
DRIVE 0
DISPLAY
DRIVE 2
DRIVE -1
DRIVE 1
DISPLAY
DRIVE X
DRIVE
SKEW
SKEW 0
SKEW 17
SKEW -1
SKEW 1
SKEW
SKEW 16
SKEW
EXIT
@check rivuzaz-disk show disk0.img | grep -qx '  cylinder 5 head 1: interleave 7, bad-block IDs: 1'
@check rivuzaz-disk show disk1.img | grep -qx '  cylinder 9 head 2: interleave 7, bad-block IDs: 2'
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: Start with which drive unit [0]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 0: Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 1: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
@include help
Cmd: 0
Cmd: 
Bad sector at Cyl 5, Head 1, Sector 1: appended to AST

Cmd: Marking sectors found in AST

Cmd: 1
Cmd: 
Bad sector at Cyl 9, Head 2, Sector 2: appended to AST

Cmd: 
Cmd: Marking sectors found in AST

Cmd: ** Drive parameters **
	Name:				TWO UNIT 40x4
	I/O address:			300 hex
	Number of drives:		2
	Number of cylinders:		40
	Number of heads:		4
	Step rate code:			05 hex
	Write precompensation cylinder:	20
	Landing zone cylinder:		39
	Tracks reserved for alternate sectors:	1

** Logical drive definitions **
    Logical drive 0
	Starting cylinder:		0
	Starting head:			1
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	3 blocks
	Root directory size:		2 blocks (32 directory entries)
	Total blocks:			1020
	Free bytes:			517632
    Logical drive 1
	Starting cylinder:		15
	Starting head:			1
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	5 blocks
	Root directory size:		4 blocks (64 directory entries)
	Total blocks:			1683
	Free bytes:			854016

** Format parameters **
	Unit:				0
	Sector Size:			512
	Skew Factor:			7

Alternate Sector Table:

Entry	Cyl	Head	Sector
-----	---	----	------
1	5	1	1

Cmd: 
Cmd: 
Cmd: 
Cmd: ** Drive parameters **
	Name:				THREE UNIT 30x4
	I/O address:			300 hex
	Number of drives:		2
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
	Unit:				1
	Sector Size:			512
	Skew Factor:			7

Alternate Sector Table:

Entry	Cyl	Head	Sector
-----	---	----	------
1	9	2	2

Cmd: 
Cmd: 0
Cmd: 7
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 1
Cmd: 
Cmd: 16
Cmd: \
@stderr
\aBad unit number - valid units are 0 through 1\aBad unit number - valid units are 0 through 1\aBad range - must be 1 through 16\aBad range - must be 1 through 16\aBad range - must be 1 through 16\
@status 0
