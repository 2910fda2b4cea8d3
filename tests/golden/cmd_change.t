CHANGE on a removable drive holding a.img, then an empty drive, then b.img:
the prompt comes back while the drive is not ready, and b.img's table is
read once it is in. Back to a.img (never prepared): the table is not valid.
At the end, input runs out with the drive empty: the table is emptied and
made invalid, and the program ends as EXIT does, writing nothing.
@sh rivuzaz-disk create a.img --cylinders 40 --heads 4 --removable
@sh rivuzaz-disk create b.img --cylinders 40 --heads 4 --removable
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n2\n\n\nCLEARAST\nFORMAT ALL\nYES\nBADSECTOR 20 1 3\nEXIT\n' | rivuzaz --disk0 b.img > prep.out 2> prep.err
@args --disk0 a.img,-,b.img
@stdin



2


DISPLAY
CHANGE


DISPLAY
CHANGE
any text
DISPLAY
CHANGE

@check rivuzaz-disk show b.img | grep -qx '    1: cylinder 20 head 1 sector 3, alternate block 1'
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: ** Drive parameters **
	Name:				TWO UNIT 40x4
	I/O address:			300 hex
	Number of drives:		1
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

AST is not valid

Cmd: Install new cartridge, hit ENTER when done: Install new cartridge, hit ENTER when done: 
Cmd: ** Drive parameters **
	Name:				TWO UNIT 40x4
	I/O address:			300 hex
	Number of drives:		1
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
1	20	1	3

Cmd: Install new cartridge, hit ENTER when done: 
Cmd: ** Drive parameters **
	Name:				TWO UNIT 40x4
	I/O address:			300 hex
	Number of drives:		1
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

AST is not valid

Cmd: Install new cartridge, hit ENTER when done: Install new cartridge, hit ENTER when done: 
Cmd: 
@stderr
\aDrive not ready - AST not valid
@status 0
